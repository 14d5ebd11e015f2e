// Drivers of which one may be open at a time: each owns process-wide state while open (the
// signal mask, the host library's log handler, the page).
#pragma once

#include <cassert>
#include <string>
#include <string_view>

namespace pm::driver::core {

// One for each such kind of driver, static in its factory's file.
class OneAtATime {
  public:
    // `what` names the driver in the refusal: "the X11 display driver".
    explicit constexpr OneAtATime(std::string_view what) : m_what(what) {}
    OneAtATime(const OneAtATime&) = delete;
    OneAtATime& operator=(const OneAtATime&) = delete;

    // False, with `error` saying why, while a driver of the kind is open.
    bool available(std::string& error) const {
        if (m_open)
            error = std::string(m_what) + " is already open";
        return !m_open;
    }

    // What an open driver holds: the kind is free again when it goes.
    class Claim {
      public:
        Claim() = default;
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim() {
            if (m_kind)
                m_kind->m_open = false;
        }
        void take(OneAtATime& kind) {
            assert(!m_kind && !kind.m_open && "a driver of this kind is open already");
            kind.m_open = true;
            m_kind = &kind;
        }
        bool held() const { return m_kind != nullptr; }

      private:
        OneAtATime* m_kind = nullptr;
    };

  private:
    std::string_view m_what;
    bool m_open = false;
};

} // namespace pm::driver::core

// The events a driver has translated and not yet delivered, and the loss of its display,
// which is reported once and ends the stream.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "driver/driver.h"

namespace pm::driver::core {

class EventQueue {
  public:
    void push(Event event) {
        if (!lost())
            m_pending.push_back(std::move(event));
    }
    // The oldest event; false when there is none. Once the display is lost, the one
    // display_lost event and then nothing more. A display_lost pushed in order (a test
    // playing the host) ends the stream where it stands.
    bool pop(Event& event);

    // The display is gone, for the first reason given: what is pending no longer matters.
    void lose(std::string why);
    bool lost() const { return m_lost; }
    const std::string& why_lost() const { return m_why; }

    bool empty() const { return m_pending.empty(); }
    std::size_t size() const { return m_pending.size(); }
    // The pending events of a destroyed surface dropped; its keys stay, of no surface.
    void forget_surface(SurfaceId id) { forget_surface_events(m_pending, id); }
    template <typename Predicate> void remove_if(Predicate predicate) {
        std::erase_if(m_pending, predicate);
    }
    // What is pending, taken out to be looked at again (and pushed back, or not).
    std::deque<Event> take() { return std::exchange(m_pending, {}); }

  private:
    std::deque<Event> m_pending;
    std::string m_why;
    bool m_lost = false;
    bool m_reported = false;
};

} // namespace pm::driver::core

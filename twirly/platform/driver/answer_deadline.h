// How long a driver waits for another program to hand over a selection's text before it takes
// that program to have none: the program's paste, and the keys typed after it, wait no longer.
#pragma once

#include <algorithm>
#include <chrono>

namespace pm::driver {

class AnswerDeadline {
  public:
    static constexpr std::chrono::seconds patience{2};

    AnswerDeadline() : m_end(std::chrono::steady_clock::now() + patience) {}
    bool passed() const { return std::chrono::steady_clock::now() >= m_end; }
    // Milliseconds until it passes, for the driver's wait: at least 1, so that the wait ends
    // after it rather than just before.
    int wait_ms() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_end - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count())) + 1;
    }

  private:
    std::chrono::steady_clock::time_point m_end;
};

} // namespace pm::driver

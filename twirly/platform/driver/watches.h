// Sources of events beside the host's connection (D-Bus, for accessibility) that the
// driver's one wait watches: descriptors polled with the host's, and timers that end the wait
// when they are due. No thread: each callback runs inside next_event.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#ifdef _WIN32
namespace pm::driver {
// Windows has no poll(): its drivers wait for window messages and the timers, and watch no
// descriptors. The record keeps the shape the watches hand out elsewhere.
struct pollfd {
    int fd;
    short events;
    short revents;
};
inline constexpr short POLLIN = 0x1, POLLOUT = 0x4;
} // namespace pm::driver
#else
#include <poll.h>
#endif

namespace pm::driver {

class Watches {
  public:
    using Ready = std::function<void(short revents)>;
    using Due = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    // Watches `fd` for `events` (POLLIN, POLLOUT; 0 for none now). Returns its id.
    int add(int fd, short events, Ready ready);
    void set_events(int id, short events);
    void remove(int id);
    // Calls `due` every `interval` while enabled, until removed. Returns its id.
    int add_timer(std::chrono::milliseconds interval, bool enabled, Due due,
                  Clock::time_point now = Clock::now());
    // Enabling starts the interval again from now.
    void set_timer(int id, std::chrono::milliseconds interval, bool enabled,
                   Clock::time_point now = Clock::now());
    void remove_timer(int id);
    bool empty() const { return m_watches.empty() && m_timers.empty(); }

    // For the driver's wait: appends a pollfd per watched descriptor, and returns the wait in
    // milliseconds for poll, the shorter of `timeout_ms` (-1: none) and the next timer's.
    int prepare(std::vector<pollfd>& fds, int timeout_ms, Clock::time_point now = Clock::now());
    // After the poll, `fds` pointing at what prepare appended: calls the callbacks of the
    // descriptors that are ready and of the timers that are due. Returns whether any ran. A
    // callback may add or remove watches; one removed before its turn is not called.
    bool dispatch(const pollfd* fds, Clock::time_point now = Clock::now());

  private:
    struct Watch {
        int fd;
        short events;
        Ready ready;
    };
    struct Timer {
        std::chrono::milliseconds interval;
        bool enabled;
        Clock::time_point due_at;
        Due due;
    };
    std::map<int, Watch> m_watches;
    std::map<int, Timer> m_timers;
    std::vector<int> m_prepared; // the watch of each pollfd prepare appended
    int m_next_id = 1;
};

} // namespace pm::driver

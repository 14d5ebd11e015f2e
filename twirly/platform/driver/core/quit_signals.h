// SIGINT and SIGTERM as readable data beside a host's connection, so that a driver's wait
// ends with them: blocked while the driver is open, and read from a descriptor it polls.
// For the drivers on a POSIX host (X11, Wayland).
#pragma once

#include <csignal>

namespace pm::driver::core {

class QuitSignals {
  public:
    QuitSignals() = default;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    // The descriptor closed, the signals as they were before open().
    ~QuitSignals();

    // Blocks the signals and opens the descriptor; false, with errno saying why, when it
    // cannot be opened.
    bool open();
    int fd() const { return m_fd; }
    // How many of them arrived since the last call: each asks the program to quit.
    int take();

  private:
    sigset_t m_before{};
    bool m_blocked = false;
    int m_fd = -1;
};

} // namespace pm::driver::core

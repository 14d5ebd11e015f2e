/*
 * Turns SIGINT and SIGTERM into a count: open() blocks both and routes them to a descriptor,
 * take() drains it, and the destructor restores the mask.
 */
#include "driver/core/quit_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace pm::driver::core {

QuitSignals::~QuitSignals() {
    if (m_fd >= 0)
        close(m_fd);
    if (m_blocked)
        sigprocmask(SIG_SETMASK, &m_before, nullptr);
}

bool QuitSignals::open() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, &m_before);
    m_blocked = true;
    // Non-blocking, so that the read loop in take() ends once nothing is pending.
    m_fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    return m_fd >= 0;
}

int QuitSignals::take() {
    int count = 0;
    signalfd_siginfo info{};
    while (m_fd >= 0 && read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        ++count;
    return count;
}

} // namespace pm::driver::core

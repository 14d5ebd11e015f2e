#include "console/platform.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace console::platform {

namespace {

// Waits until the stream is ready for what was asked (a descriptor set non-blocking by whoever
// shares it); false when it cannot be waited for.
bool wait_for(int stream, short events) {
    pollfd ready{stream, events, 0};
    return ::poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

} // namespace

std::size_t read(int stream, std::span<char> buffer) {
    for (;;) {
        const ssize_t count = ::read(stream, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno == EINTR) {
            continue;
        }
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(stream, POLLIN)) {
            continue;
        }
        return 0;
    }
}

std::size_t write(int stream, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t written = ::write(stream, data, size);
        if (written > 0) {
            return static_cast<std::size_t>(written);
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(stream, POLLOUT)) {
            continue;
        }
        return 0;
    }
}

void keep_running_on_closed_pipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace console::platform

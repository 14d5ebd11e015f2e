#include "console/block_writer.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace console {

namespace {

// Writes all of data unless the descriptor refuses it; what is refused is dropped.
void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) {
                return;
            }
        } else {
            return;
        }
    }
}

} // namespace

void BlockWriter::write(std::string_view text) {
    if (text.size() > m_buffer.size() - m_length) {
        flush();
        if (text.size() >= m_buffer.size()) {
            write_all(m_fd, text.data(), text.size());
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_length, text.data(), text.size());
    m_length += text.size();
}

void BlockWriter::write_decimal(int value, int width) {
    // Large enough for any int with its sign, padded to the widest field the dialogues use.
    char digits[16];
    char* const end = digits + sizeof digits;
    char* first = end;
    // The magnitude is taken unsigned, so that the most negative value has one too.
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *--first = '-';
    }
    while (end - first < width && first > digits) {
        *--first = ' ';
    }
    write(std::string_view(first, static_cast<std::size_t>(end - first)));
}

void BlockWriter::flush() {
    write_all(m_fd, m_buffer.data(), m_length);
    m_length = 0;
}

} // namespace console

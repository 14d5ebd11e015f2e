#include "console/block_writer.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace console {

namespace {

// "00", "01", ... "99", for writing two digits at a time.
constexpr auto digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
        pairs[2 * k] = static_cast<char>('0' + k / 10);
        pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();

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

void BlockWriter::write_past_buffer(std::string_view text) {
    flush();
    if (text.size() >= m_buffer.size()) {
        write_all(m_fd, text.data(), text.size());
    } else {
        std::memcpy(m_buffer.data(), text.data(), text.size());
        m_length = text.size();
    }
}

void BlockWriter::write_decimal(int value, int width) {
    // The magnitude is taken unsigned, so that the most negative value has one too.
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    int digits = 1;
    for (unsigned bound = 10; digits < 10 && magnitude >= bound; bound *= 10) {
        ++digits;
    }
    const int size = digits + (value < 0 ? 1 : 0);
    const int padding = width > size ? width - size : 0;
    const auto total = static_cast<std::size_t>(padding + size);
    if (total > m_buffer.size() - m_length) {
        flush();
        if (total > m_buffer.size()) {
            return;
        }
    }
    // Formatted in place: the field goes straight into the buffer, two digits at a time.
    char* out = m_buffer.data() + m_length;
    m_length += total;
    for (int k = 0; k < padding; ++k) {
        *out++ = ' ';
    }
    if (value < 0) {
        *out++ = '-';
    }
    char* digit = out + digits;
    while (magnitude >= 10) {
        const unsigned pair = magnitude % 100 * 2;
        magnitude /= 100;
        *--digit = digit_pairs[pair + 1];
        *--digit = digit_pairs[pair];
    }
    if (digit > out) {
        *--digit = static_cast<char>('0' + magnitude);
    }
}

void BlockWriter::flush() {
    write_all(m_fd, m_buffer.data(), m_length);
    m_length = 0;
}

} // namespace console

#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace console {

// Collects output in a caller-supplied buffer and hands it to a file descriptor in large blocks.
// A write that fails (closed pipe, closed descriptor, full disk) drops what it could not write;
// the caller never hears of it.
class BlockWriter {
  public:
    constexpr BlockWriter(int fd, std::span<char> buffer) : m_fd(fd), m_buffer(buffer) {}

    void write(std::string_view text) {
        if (text.size() <= m_buffer.size() - m_length) {
            std::memcpy(m_buffer.data() + m_length, text.data(), text.size());
            m_length += text.size();
        } else {
            write_past_buffer(text);
        }
    }
    // Writes value in decimal, right-aligned in a field of width characters filled with blanks
    // on the left, with a '-' before a negative value; a longer number is written in full.
    void write_decimal(int value, int width);
    void flush();

  private:
    void write_past_buffer(std::string_view text);

    int m_fd;
    std::span<char> m_buffer;
    std::size_t m_length = 0;
};

} // namespace console

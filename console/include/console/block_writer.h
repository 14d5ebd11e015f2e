#pragma once

#include "console/limits.h"
#include "console/platform.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace console {

// A number line, value in decimal and a line end, is built in this many bytes.
inline constexpr std::size_t number_line_size = 8;
static_assert(6 + line_end.size() <= number_line_size, "a sign, five digits and a line end");
// Puts the line for value (as BlockWriter::write_decimal(value, 0) writes it, then a line end) at
// the start of bytes, and returns its length; the bytes after it are undefined.
std::size_t number_line(std::int16_t value, char (&bytes)[number_line_size]);

// Collects output in a caller-supplied buffer and hands it to a stream (platform.h) in large
// blocks.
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
    // Writes the zero-terminated text of line, then a line end (line_end, as everywhere).
    void write_line(const char (&line)[LINE_SIZE]) { write_line(line, text_length(line)); }
    // Writes the length bytes of text, fewer than LINE_SIZE, then a line end. LINE_SIZE bytes
    // from text on may be read, so the text is moved with one copy of fixed size, which costs
    // less than a copy of the text's own size; the bytes it takes beyond the text are
    // overwritten by what follows.
    void write_line(const char* text, std::size_t length) {
        constexpr std::size_t line_room = LINE_SIZE + line_end.size() - 1;
        if (m_buffer.size() - m_length < line_room) {
            flush();
            if (m_buffer.size() < line_room) {
                write(std::string_view(text, length));
                write(line_end);
                return;
            }
        }
        char* const out = m_buffer.data() + m_length;
        std::memcpy(out, text, LINE_SIZE);
        std::memcpy(out + length, line_end.data(), line_end.size());
        m_length += length + line_end.size();
    }
    // Writes value in decimal, right-aligned in a field of width characters filled with blanks
    // on the left, with a '-' before a negative value; a longer number is written in full.
    void write_decimal(int value, int width);
    // Room for size bytes behind the held output, which is written out first when there is not
    // enough; nullptr when the buffer is smaller than size. What is put there counts as written
    // once commit is told where it ends.
    char* room(std::size_t size);
    void commit(const char* end);
    void flush();

  private:
    // The length of the text in line, a word at a time: the classic zero-byte test marks exactly
    // the first zero byte of a word in its lowest marked bit, on a little-endian machine.
    static std::size_t text_length(const char (&line)[LINE_SIZE]) {
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t ones = 0x0101010101010101u;
            constexpr std::uint64_t tops = 0x8080808080808080u;
            for (std::size_t offset = 0; offset + 8 <= LINE_SIZE; offset += 8) {
                std::uint64_t word;
                std::memcpy(&word, line + offset, sizeof word);
                const std::uint64_t zeros = (word - ones) & ~word & tops;
                if (zeros != 0) {
                    return offset + static_cast<std::size_t>(std::countr_zero(zeros) / 8);
                }
            }
        }
        return ::strnlen(line, LINE_SIZE);
    }

    void write_past_buffer(std::string_view text);

    int m_fd;
    std::span<char> m_buffer;
    std::size_t m_length = 0;
};

} // namespace console

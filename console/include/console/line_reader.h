#pragma once

#include "console/limits.h"

#include <concepts>
#include <cstddef>
#include <span>

namespace console {

// Where a LineReader gets its bytes from. A read returns how many bytes it put into the buffer;
// 0 means end of input, and is also what a source reports when it cannot be read.
template <typename T>
concept ByteSource = requires(T& source, std::span<char> buffer) {
    { source.read(buffer) } -> std::same_as<std::size_t>;
};

// Splits a byte stream into lines by the DOS text-mode rules: a line feed ends a line, a carriage
// return directly before a line feed is dropped, a Ctrl-Z ends the input for good, and a last line
// without a line feed is still a line. A line keeps its first LINE_SIZE - 1 bytes; the rest of it
// is read and dropped, so memory stays constant whatever the length of a line. The source is
// asked for more only when every byte it gave before has been used.
template <ByteSource Source> class LineReader {
  public:
    constexpr LineReader(Source& source, std::span<char> buffer)
        : m_source(source), m_buffer(buffer) {}

    // Stores the next line, zero-terminated, in line. Returns false when the input ended before
    // any character of a line; line is then empty.
    bool read_line(char (&line)[LINE_SIZE]);

    bool at_end() const { return m_ended; }

  private:
    bool fill();

    Source& m_source;
    std::span<char> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    bool m_ended = false;
};

namespace line_bytes {

inline constexpr char line_feed = '\n';
inline constexpr char carriage_return = '\r';
inline constexpr char end_of_file = '\x1a';

// Every byte above Ctrl-Z is stored as it comes; only the bytes below need a second look.
constexpr bool is_ordinary(char c) {
    return static_cast<unsigned char>(c) > 0x1a;
}

} // namespace line_bytes

template <ByteSource Source> bool LineReader<Source>::fill() {
    if (m_ended) {
        return false;
    }
    m_position = 0;
    m_end = m_source.read(m_buffer);
    if (m_end == 0) {
        m_ended = true;
    }
    return m_end != 0;
}

template <ByteSource Source> bool LineReader<Source>::read_line(char (&line)[LINE_SIZE]) {
    using namespace line_bytes;
    constexpr std::size_t capacity = LINE_SIZE - 1;
    std::size_t length = 0;
    bool any_character = false;
    // A carriage return is held back until the next byte shows whether it stands before a line
    // feed; that byte may only come with the next fill.
    bool held_return = false;
    auto store = [&](char c) {
        if (length < capacity) {
            line[length++] = c;
        }
    };

    while (m_position < m_end || fill()) {
        const char c = m_buffer[m_position++];
        if (is_ordinary(c) && !held_return) {
            any_character = true;
            store(c);
            continue;
        }
        if (c == line_feed) {
            line[length] = '\0';
            return true;
        }
        if (held_return) {
            held_return = false;
            store(carriage_return);
        }
        if (c == end_of_file) {
            m_ended = true;
            m_position = m_end;
            break;
        }
        any_character = true;
        if (c == carriage_return) {
            held_return = true;
        } else {
            store(c);
        }
    }
    if (held_return) {
        store(carriage_return);
    }
    line[length] = '\0';
    return any_character;
}

} // namespace console

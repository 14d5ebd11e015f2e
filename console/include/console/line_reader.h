#pragma once

#include "console/limits.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace console {

// A line as it stands in a LineReader's buffer: its bytes, without the line feed that ends it.
struct PlainLine {
    const char* text;
    std::size_t length;
};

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

    // Takes the next lines where they stand, when all of them are at hand in the buffer and plain:
    // each ended by a line feed, shorter than LINE_SIZE and without a byte below 0x1b, so that no
    // rule but the line feed applies to it. It takes as many lines as there are slots in lines,
    // or fewer up to and including the first empty one, and returns how many non-empty lines it
    // took. When one of them is not plain or not yet in the buffer it takes nothing and returns
    // -1; read_line then reads them. The texts stay where they are until the next read.
    int take_plain_lines(std::span<PlainLine> lines);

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

// How many bytes from text on are above Ctrl-Z, and so stored just as they come. Eight bytes are
// tested at a time: subtracting 0x1b from every byte borrows into the top bit of each byte below
// 0x1b that had it clear, and the lowest such byte is exact (a borrow only runs upwards), so on a
// little-endian machine the lowest marked bit names the first byte below 0x1b.
inline std::size_t ordinary_run(const char* text, std::size_t size) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x8080808080808080u;
    std::size_t k = 0;
    for (; k + 8 <= size; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + k, sizeof word);
        const std::uint64_t below = (word - ones * 0x1b) & ~word & tops;
        if (below != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return k + static_cast<std::size_t>(std::countr_zero(below) / 8);
            }
            break;
        }
    }
    while (k<size&& static_cast<unsigned char>(text[k])> 0x1a) {
        ++k;
    }
    return k;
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
    constexpr std::size_t short_run = 16;
    std::size_t length = 0;
    bool any_character = false;
    // A carriage return is held back until the next byte shows whether it stands before a line
    // feed; that byte may only come with the next fill.
    bool held_return = false;
    auto store = [&](const char* bytes, std::size_t size) {
        const std::size_t kept = std::min(size, capacity - length);
        std::memcpy(line + length, bytes, kept);
        length += kept;
    };
    auto store_held_return = [&] {
        if (held_return) {
            held_return = false;
            store(&carriage_return, 1);
        }
    };

    while (m_position < m_end || fill()) {
        const char* const start = m_buffer.data() + m_position;
        const std::size_t available = m_end - m_position;
        const std::size_t run = ordinary_run(start, available);
        if (run > 0) {
            store_held_return();
            // A short run is moved with one copy of fixed size, which costs less than a copy of
            // the exact size; the bytes it takes beyond the run are overwritten or lie past the
            // terminating zero.
            if (run <= short_run && available >= short_run && length + short_run <= capacity) {
                std::memcpy(line + length, start, short_run);
                length += run;
            } else {
                store(start, run);
            }
            any_character = true;
            m_position += run;
            if (run == available) {
                continue;
            }
        }
        const char c = m_buffer[m_position++];
        if (c == line_feed) {
            line[length] = '\0';
            return true;
        }
        store_held_return();
        if (c == end_of_file) {
            m_ended = true;
            m_position = m_end;
            break;
        }
        any_character = true;
        if (c == carriage_return) {
            held_return = true;
        } else {
            store(&c, 1);
        }
    }
    store_held_return();
    line[length] = '\0';
    return any_character;
}

namespace line_bytes {

#if defined(__SSE2__)
// Which of 64 bytes are line feeds, and which are below 0x1b (line feeds included), as bits of
// two words, byte k in bit k.
inline void mark_block(const char* bytes, std::uint64_t& line_feeds, std::uint64_t& below) {
    const __m128i feed = _mm_set1_epi8(line_feed);
    const __m128i limit = _mm_set1_epi8(end_of_file);
    line_feeds = 0;
    below = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + k);
        const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)));
        const auto low =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v)));
        line_feeds |= std::uint64_t{feeds} << (16 * k);
        below |= std::uint64_t{low} << (16 * k);
    }
}
#endif

} // namespace line_bytes

template <ByteSource Source> int LineReader<Source>::take_plain_lines(std::span<PlainLine> lines) {
    const char* const data = m_buffer.data();
#if defined(__SSE2__)
    // The buffer is marked 64 bytes at a time and the lines are found from the marks, so that
    // where one line starts does not wait for the bytes of the one before it to be read.
    constexpr std::size_t block = 64;
    std::size_t start = m_position;
    std::size_t count = 0;
    for (std::size_t at = m_position; at < m_end; at += block) {
        std::uint64_t line_feeds, below;
        if (m_end - at >= block) {
            line_bytes::mark_block(data + at, line_feeds, below);
        } else {
            // The last bytes, with ordinary ones behind them.
            char tail[block];
            std::memset(tail, ' ', sizeof tail);
            std::memcpy(tail, data + at, m_end - at);
            line_bytes::mark_block(tail, line_feeds, below);
        }
        // A byte below 0x1b that is not a line feed needs the rules of read_line: the lines up to
        // it may still make the whole cycle.
        const std::uint64_t other = below & ~line_feeds;
        std::uint64_t ends = line_feeds & (other == 0 ? ~std::uint64_t{0} : (other & -other) - 1);
        for (; ends != 0; ends &= ends - 1) {
            const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(ends));
            const std::size_t length = end - start;
            if (length == 0) {
                m_position = end + 1;
                return static_cast<int>(count);
            }
            if (length >= LINE_SIZE) {
                return -1;
            }
            lines[count++] = {data + start, length};
            start = end + 1;
            if (count == lines.size()) {
                m_position = start;
                return static_cast<int>(count);
            }
        }
        if (other != 0) {
            return -1;
        }
    }
    return -1;
#else
    std::size_t position = m_position;
    for (std::size_t count = 0; count < lines.size(); ++count) {
        const std::size_t run = line_bytes::ordinary_run(data + position, m_end - position);
        const std::size_t stop = position + run;
        if (stop == m_end || data[stop] != line_bytes::line_feed || run >= LINE_SIZE) {
            return -1;
        }
        position = stop + 1;
        if (run == 0) {
            m_position = position;
            return static_cast<int>(count);
        }
        lines[count] = {data + stop - run, run};
    }
    m_position = position;
    return static_cast<int>(lines.size());
#endif
}

} // namespace console

#include "console/block_writer.h"

#include "console/platform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// The four digits of value (below 10^4) as the bytes of a word, the first in the lowest byte,
// made by arithmetic rather than read from a table of all of them, which would not stay in the
// first-level cache: the two pairs of digits go in two 16-bit lanes, and each lane is divided by
// ten at once (x * 103 >> 10 is x / 10 for every x below 100, and no lane carries into the next).
constexpr std::uint32_t four_digits(unsigned value) {
    const std::uint32_t pairs = value / 100u | (value % 100u) << 16;
    const std::uint32_t tens = (pairs * 103u >> 10) & 0x000F000Fu;
    const std::uint32_t ones = pairs - 10u * tens;
    return tens | ones << 8 | 0x30303030u;
}
static_assert(four_digits(0) == 0x30303030u && four_digits(9999) == 0x39393939u &&
              four_digits(1204) == 0x34303231u);

// Writes all of data unless the descriptor refuses it; what is refused is dropped.
void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t written = platform::write(fd, data, size);
        if (written == 0) {
            return;
        }
        data += written;
        size -= written;
    }
}

// The line end as the low bytes of a word, the first in the lowest byte.
constexpr std::uint64_t line_end_word = [] {
    std::uint64_t word = 0;
    for (std::size_t k = line_end.size(); k-- > 0;) {
        word = word << 8 | static_cast<unsigned char>(line_end[k]);
    }
    return word;
}();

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
    // The field is built right-aligned in scratch space and moved into the buffer with one copy of
    // fixed size; the bytes that copy takes beyond the field are overwritten by what follows.
    constexpr int field_limit = 16;
    char scratch[2 * field_limit] = {};
    char* const end = scratch + field_limit;
    char* first;
    // The magnitude is taken unsigned, so that the most negative value has one too.
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    if (magnitude < 100000000u) {
        // Below 10^8 all eight places are made, leading zeros included, and the count of digits
        // picks the field out of them: no branch depends on the length of the number, which
        // varies from line to line at random.
        const unsigned high = magnitude / 10000u, low = magnitude % 10000u;
        std::memcpy(end - 8, &digit_pairs[high / 100u * 2], 2);
        std::memcpy(end - 6, &digit_pairs[high % 100u * 2], 2);
        std::memcpy(end - 4, &digit_pairs[low / 100u * 2], 2);
        std::memcpy(end - 2, &digit_pairs[low % 100u * 2], 2);
        const int digits = 1 + (magnitude >= 10u) + (magnitude >= 100u) + (magnitude >= 1000u) +
                           (magnitude >= 10000u) + (magnitude >= 100000u) +
                           (magnitude >= 1000000u) + (magnitude >= 10000000u);
        first = end - digits;
    } else {
        first = end;
        for (; magnitude >= 100; magnitude /= 100) {
            first -= 2;
            std::memcpy(first, &digit_pairs[magnitude % 100 * 2], 2);
        }
        if (magnitude >= 10) {
            first -= 2;
            std::memcpy(first, &digit_pairs[magnitude * 2], 2);
        } else {
            *--first = static_cast<char>('0' + magnitude);
        }
    }
    first[-1] = '-';
    first -= value < 0;
    while (end - first < std::min(width, field_limit)) {
        *--first = ' ';
    }
    const auto size = static_cast<std::size_t>(end - first);
    if (m_buffer.size() - m_length < field_limit) {
        flush();
    }
    if (m_buffer.size() < field_limit) {
        write(std::string_view(first, size));
        return;
    }
    std::memcpy(m_buffer.data() + m_length, first, field_limit);
    m_length += size;
}

std::size_t number_line(std::int16_t value, char (&bytes)[number_line_size]) {
    // The magnitude, below 10^5, is made as five places, leading zeros included, the first in the
    // lowest byte of a word; the count of digits shifts the leading zeros out, a sign and the line
    // end go in around the rest, and the word is stored whole: no branch depends on the number.
    const bool negative = value < 0;
    const unsigned magnitude =
        negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const unsigned high = magnitude / 10000u, low = magnitude % 10000u;
    std::uint64_t places =
        static_cast<std::uint64_t>('0' + high) | static_cast<std::uint64_t>(four_digits(low)) << 8;
    const int digits =
        1 + (magnitude >= 10u) + (magnitude >= 100u) + (magnitude >= 1000u) + (magnitude >= 10000u);
    places >>= 8 * (5 - digits);
    places = places << (8 * negative) | (negative ? std::uint64_t{'-'} : 0);
    const int length = digits + negative;
    places |= line_end_word << (8 * length);
    if constexpr (std::endian::native == std::endian::big) {
        places = __builtin_bswap64(places);
    }
    static_assert(sizeof places == number_line_size);
    std::memcpy(bytes, &places, sizeof places);
    return static_cast<std::size_t>(length) + line_end.size();
}

char* BlockWriter::room(std::size_t size) {
    if (m_buffer.size() - m_length < size) {
        flush();
    }
    return m_buffer.size() < size ? nullptr : m_buffer.data() + m_length;
}

void BlockWriter::commit(const char* end) {
    m_length = static_cast<std::size_t>(end - m_buffer.data());
}

void BlockWriter::flush() {
    write_all(m_fd, m_buffer.data(), m_length);
    m_length = 0;
}

} // namespace console

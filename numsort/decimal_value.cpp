#include "numsort/decimal_value.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::uint32_t powers_of_ten[] = {1,      10,      100,      1000,     10000,
                                           100000, 1000000, 10000000, 100000000};

// The number written by the first `digits` bytes of word (1 to 8 ASCII digits, the first in the
// lowest byte): the digits are moved to the top, so that the places left free read as leading
// zeros, and then combined in pairs, fours and eights.
std::uint32_t eight_digit_value(std::uint64_t word, int digits) {
    std::uint64_t value = (word - 0x3030303030303030u) << (8 * (8 - digits));
    value = value * 10 + (value >> 8);
    value = ((value & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
             ((value >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
            32;
    return static_cast<std::uint32_t>(value);
}

// How many bytes of word, from the lowest, are ASCII digits before the first other byte. A carry
// out of a byte above 0xF9 only reaches the bytes after it, which come after a non-digit anyway.
int leading_digits(std::uint64_t word) {
    constexpr std::uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0u;
    constexpr std::uint64_t threes = 0x3030303030303030u;
    const std::uint64_t other =
        ((word & high_nibbles) ^ threes) | (((word + 0x0606060606060606u) & high_nibbles) ^ threes);
    return other == 0 ? 8 : std::countr_zero(other) / 8;
}

} // namespace

std::int16_t decimalValue(const char (&text)[LINE_SIZE]) {
    return decimal_value_at(text);
}

std::int16_t decimal_value_at(const char* text) {
    std::size_t k = 0;
    while (text[k] == ' ' || text[k] == '\t') {
        ++k;
    }
    const bool negative = text[k] == '-';
    if (text[k] == '-' || text[k] == '+') {
        ++k;
    }
    // Unsigned arithmetic wraps modulo 2^32, a multiple of 65536, so any number of digits gives
    // the right low 16 bits without overflow.
    std::uint32_t value = 0;
    const auto result = [&] {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(negative ? 0u - value : value));
    };
    // The digits are read eight at a time while eight bytes of the line remain, so that no branch
    // depends on how long the number is, which varies at random from entry to entry.
    for (; k + 8 <= LINE_SIZE; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + k, sizeof word);
        if constexpr (std::endian::native == std::endian::big) {
            word = __builtin_bswap64(word); // the first byte goes lowest
        }
        const int digits = leading_digits(word);
        if (digits > 0) {
            value = value * powers_of_ten[digits] + eight_digit_value(word, digits);
        }
        if (digits < 8) {
            return result();
        }
    }
    for (; k < LINE_SIZE && text[k] >= '0' && text[k] <= '9'; ++k) {
        value = value * 10u + static_cast<std::uint32_t>(text[k] - '0');
    }
    return result();
}

// strsort: asks for up to 25 lines of text, sorts them into ascending byte order and lists them,
// in cycles, until an empty entry at the first prompt of a cycle.

#include "console/console.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Whole slots are what the sort moves, so a slot is a type of its own.
struct Slot {
    char text[LINE_SIZE];
};

Slot stringTable[MAX_ENTRIES];
std::int16_t entryCount;

// The order of the listing is that of strcmp, bytes taken as unsigned char. Eight bytes are
// compared at a time, read with the first byte highest and with the bytes after a string's
// terminating zero cleared (a slot keeps whatever an earlier, longer entry left behind it): the
// first word that differs decides, and equal words that hold the terminator mean equal strings.
std::uint64_t text_word(const char* text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
        word = __builtin_bswap64(word);
    }
    return word;
}

// The bytes of word (first byte highest) before its first zero byte, and whether it has one.
// The lowest marked bit of the classic zero test is exact in the byte order it is done in, so
// the test runs on the byte-reversed word, where the first byte is lowest.
std::uint64_t before_terminator(std::uint64_t word, bool& ended) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x8080808080808080u;
    const std::uint64_t reversed = __builtin_bswap64(word);
    const std::uint64_t zeros = (reversed - ones) & ~reversed & tops;
    ended = zeros != 0;
    if (!ended) {
        return word;
    }
    const int kept = std::countr_zero(zeros) / 8; // bytes before the zero
    return kept == 0 ? 0 : word & ~(~std::uint64_t{0} >> (8 * kept));
}

bool comes_before(const Slot& a, const Slot& b) {
    // Most entries differ in their first byte already.
    if (a.text[0] != b.text[0]) {
        return static_cast<unsigned char>(a.text[0]) < static_cast<unsigned char>(b.text[0]);
    }
    for (std::size_t offset = 0; offset < LINE_SIZE; offset += 8) {
        bool a_ended = false, b_ended = false;
        const std::uint64_t x = before_terminator(text_word(a.text + offset), a_ended);
        const std::uint64_t y = before_terminator(text_word(b.text + offset), b_ended);
        if (x != y) {
            return x < y;
        }
        if (a_ended || b_ended) {
            return false;
        }
    }
    return false;
}

} // namespace

int main() {
    console::start();
    for (;;) {
        console::write_line("\nEnter strings to be sorted...");
        for (entryCount = 0; entryCount < MAX_ENTRIES; ++entryCount) {
            console::write_entry_number(entryCount + 1);
            // End of input leaves the entry empty, so it ends the entry phase as an empty line
            // does.
            console::read_line(stringTable[entryCount].text);
            if (stringTable[entryCount].text[0] == '\0') {
                break;
            }
        }
        if (entryCount == 0) {
            break;
        }
        // A lambda rather than the function itself, so that the sort calls it inline.
        std::sort(stringTable, stringTable + entryCount,
                  [](const Slot& a, const Slot& b) { return comes_before(a, b); });
        console::write_line("\nHere are the sorted strings...");
        for (int j = 0; j < entryCount; ++j) {
            console::write_entry_number(j + 1);
            console::write_line(stringTable[j].text);
        }
    }
    console::finish();
    return 0;
}

// strsort: asks for up to 25 lines of text, sorts them into ascending byte order and lists them,
// in cycles, until an empty entry at the first prompt of a cycle.

#include "console/console.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// One entry as read_entry stores it: its text, the terminating zero, and behind it whatever an
// earlier, longer entry left.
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

// A sorting network for MAX_ENTRIES lines: Batcher's odd-even merge sort for the next power of
// two, as the pairs of lines it compares in turn, less the comparisons with the lines beyond
// MAX_ENTRIES (taken to hold the largest key, they never take part in an exchange). Its
// comparisons do not depend on the data, so it takes no branch that the processor could
// mispredict. Lines past the cycle's entries hold the largest key.
struct Comparator {
    std::uint8_t low, high;
};

template <typename Visit> constexpr void visit_merge_network(Visit visit) {
    const int lines = static_cast<int>(std::bit_ceil(static_cast<unsigned>(MAX_ENTRIES)));
    for (int p = 1; p < lines; p *= 2) {
        for (int k = p; k >= 1; k /= 2) {
            for (int j = k % p; j + k < lines; j += 2 * k) {
                for (int i = 0; i < k && i + j + k < lines; ++i) {
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < MAX_ENTRIES) {
                        visit(Comparator{static_cast<std::uint8_t>(i + j),
                                         static_cast<std::uint8_t>(i + j + k)});
                    }
                }
            }
        }
    }
}

constexpr auto merge_network = [] {
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        visit_merge_network([&](Comparator) { ++n; });
        return n;
    }();
    std::array<Comparator, count> pairs{};
    std::size_t k = 0;
    visit_merge_network([&](Comparator c) { pairs[k++] = c; });
    return pairs;
}();

void sort_keys(std::uint64_t (&keys)[MAX_ENTRIES]) {
#pragma GCC unroll 256
    for (const Comparator c : merge_network) {
        const std::uint64_t a = keys[c.low];
        const std::uint64_t b = keys[c.high];
        keys[c.low] = a < b ? a : b;
        keys[c.high] = a < b ? b : a;
    }
}

// The listing's order, as indexes into stringTable. Each entry is first sorted by one word: its
// first seven bytes, taken as comes_before takes them, above its index. Sorting plain integers is
// the cheap part; only entries whose seven bytes are equal and still hold no terminator (the last
// of them is not zero) need the rest of their text compared.
std::uint8_t listOrder[MAX_ENTRIES];

void sort_entries() {
    std::uint64_t keys[MAX_ENTRIES];
    std::fill(std::begin(keys), std::end(keys), ~std::uint64_t{0});
    for (int k = 0; k < entryCount; ++k) {
        bool ended = false;
        const std::uint64_t prefix = before_terminator(text_word(stringTable[k].text), ended);
        keys[k] = (prefix & ~std::uint64_t{0xff}) | static_cast<std::uint64_t>(k);
    }
    sort_keys(keys);
    for (int k = 0; k < entryCount; ++k) {
        listOrder[k] = static_cast<std::uint8_t>(keys[k]);
    }
    const auto by_text = [](std::uint8_t a, std::uint8_t b) {
        return comes_before(stringTable[a], stringTable[b]);
    };
    for (int first = 0; first < entryCount;) {
        const std::uint64_t prefix = keys[first] >> 8;
        int end = first + 1;
        while (end < entryCount && keys[end] >> 8 == prefix) {
            ++end;
        }
        if (end - first > 1 && (prefix & 0xff) != 0) {
            std::sort(listOrder + first, listOrder + end, by_text);
        }
        first = end;
    }
}

} // namespace

int main() {
    console::start();
    for (;;) {
        console::write_line("\nEnter strings to be sorted...");
        for (entryCount = 0; entryCount < MAX_ENTRIES; ++entryCount) {
            // End of input leaves the entry empty, so it ends the entry phase as an empty line
            // does.
            console::read_entry(entryCount + 1, stringTable[entryCount].text);
            if (stringTable[entryCount].text[0] == '\0') {
                break;
            }
        }
        if (entryCount == 0) {
            break;
        }
        sort_entries();
        console::write_line("\nHere are the sorted strings...");
        for (int j = 0; j < entryCount; ++j) {
            console::write_list_line(j + 1, stringTable[listOrder[j]].text);
        }
    }
    console::finish();
    return 0;
}

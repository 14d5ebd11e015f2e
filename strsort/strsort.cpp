// strsort: asks for up to 25 lines of text, sorts them into ascending byte order and lists them,
// in cycles, until an empty entry at the first prompt of a cycle.

#include "console/console.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace {

// One entry as read_entry stores it: its text, the terminating zero, and behind it whatever an
// earlier, longer entry left.
struct Slot {
    char text[LINE_SIZE];
};

Slot stringTable[MAX_ENTRIES];
std::int16_t entryCount;

// The entries of the current cycle, wherever they stand: in stringTable, or in the input when
// the whole cycle was at hand there. LINE_SIZE bytes from the start of each may be read.
console::PlainLine cycleEntries[MAX_ENTRIES];

// The order of the listing is that of strcmp, bytes taken as unsigned char; an entry holds no
// zero byte, so that is the order of memcmp, a text before any longer one it begins.
bool comes_before(const console::PlainLine& a, const console::PlainLine& b) {
    const int order = std::memcmp(a.text, b.text, std::min(a.length, b.length));
    return order != 0 ? order < 0 : a.length < b.length;
}

// The first seven bytes of an entry (fewer when it is shorter, the rest zero) with the first byte
// highest, so that comparing the numbers compares the texts' beginnings as comes_before does; the
// lowest byte is left zero.
std::uint64_t prefix_of(const console::PlainLine& entry) {
    std::uint64_t word;
    std::memcpy(&word, entry.text, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
        word = __builtin_bswap64(word);
    }
    const std::size_t kept = std::min<std::size_t>(entry.length, 7);
    return word & ~(~std::uint64_t{0} >> (8 * kept));
}

// Sorting networks for up to MAX_ENTRIES lines: Batcher's odd-even merge sort for the next power
// of two, as the pairs of lines it compares in turn, less the comparisons with the lines beyond
// the count (taken to hold the largest key, they never take part in an exchange). Their
// comparisons do not depend on the data, so they take no branch that the processor could
// mispredict. Lines past the cycle's entries hold the largest key. A cycle of at most half the
// entries is sorted by the network for that many, which has well under half the comparisons.
struct Comparator {
    std::uint8_t low, high;
};

template <int Count, typename Visit> constexpr void visit_merge_network(Visit visit) {
    const int lines = static_cast<int>(std::bit_ceil(static_cast<unsigned>(Count)));
    for (int p = 1; p < lines; p *= 2) {
        for (int k = p; k >= 1; k /= 2) {
            for (int j = k % p; j + k < lines; j += 2 * k) {
                for (int i = 0; i < k && i + j + k < lines; ++i) {
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < Count) {
                        visit(Comparator{static_cast<std::uint8_t>(i + j),
                                         static_cast<std::uint8_t>(i + j + k)});
                    }
                }
            }
        }
    }
}

template <int Count>
constexpr auto merge_network = [] {
    constexpr std::size_t size = [] {
        std::size_t n = 0;
        visit_merge_network<Count>([&](Comparator) { ++n; });
        return n;
    }();
    std::array<Comparator, size> pairs{};
    std::size_t k = 0;
    visit_merge_network<Count>([&](Comparator c) { pairs[k++] = c; });
    return pairs;
}();

template <int Count> void sort_keys(std::uint64_t (&keys)[MAX_ENTRIES]) {
#pragma GCC unroll 256
    for (const Comparator c : merge_network<Count>) {
        const std::uint64_t a = keys[c.low];
        const std::uint64_t b = keys[c.high];
        keys[c.low] = a < b ? a : b;
        keys[c.high] = a < b ? b : a;
    }
}

constexpr int half_network =
    static_cast<int>(std::bit_ceil(static_cast<unsigned>(MAX_ENTRIES))) / 2;

// The cycle's entries in the listing's order. Each entry is first sorted by one word: its first
// seven bytes above its index. Sorting plain integers is the cheap part; only entries whose seven
// bytes are equal and that are longer than that need the rest of their text compared.
console::PlainLine listed[MAX_ENTRIES];

void sort_entries() {
    std::uint64_t keys[MAX_ENTRIES];
    std::fill(std::begin(keys), std::end(keys), ~std::uint64_t{0});
    // Whether any entry is longer than seven bytes: when none is, the words alone decide.
    std::uint64_t seventh_bytes = 0;
    for (int k = 0; k < entryCount; ++k) {
        keys[k] = prefix_of(cycleEntries[k]) | static_cast<std::uint64_t>(k);
        seventh_bytes |= keys[k];
    }
    if (entryCount <= half_network) {
        sort_keys<half_network>(keys);
    } else {
        sort_keys<MAX_ENTRIES>(keys);
    }
    for (int k = 0; k < entryCount; ++k) {
        listed[k] = cycleEntries[keys[k] & 0xff];
    }
    if ((seventh_bytes & 0xff00) == 0) {
        return;
    }
    // Neighbours with the same seven bytes, both longer than that, are rare; one pass without a
    // branch on the data tells whether the cycle has any.
    bool ties = false;
    for (int k = 0; k + 1 < entryCount; ++k) {
        ties |= (keys[k] >> 8 == keys[k + 1] >> 8) & ((keys[k] & 0xff00) != 0);
    }
    if (!ties) {
        return;
    }
    for (int first = 0; first < entryCount;) {
        const std::uint64_t prefix = keys[first] >> 8;
        int end = first + 1;
        while (end < entryCount && keys[end] >> 8 == prefix) {
            ++end;
        }
        if (end - first > 1 && (prefix & 0xff) != 0) {
            std::sort(listed + first, listed + end, comes_before);
        }
        first = end;
    }
}

// Reads the cycle's entries one by one into stringTable, as the dialogue asks for them.
void read_cycle() {
    for (entryCount = 0; entryCount < MAX_ENTRIES; ++entryCount) {
        // End of input leaves the entry empty, so it ends the entry phase as an empty line does.
        char(&text)[LINE_SIZE] = stringTable[entryCount].text;
        console::read_entry(entryCount + 1, text);
        if (text[0] == '\0') {
            break;
        }
        cycleEntries[entryCount] = {text, std::strlen(text)};
    }
}

} // namespace

int main() {
    console::start();
    for (;;) {
        console::write_line("\nEnter strings to be sorted...");
        entryCount = static_cast<std::int16_t>(console::take_plain_cycle(cycleEntries));
        if (entryCount < 0) {
            read_cycle();
        }
        if (entryCount == 0) {
            break;
        }
        sort_entries();
        console::write_line("\nHere are the sorted strings...");
        console::write_list(std::span<const console::PlainLine>(listed, entryCount));
    }
    console::finish();
    return 0;
}

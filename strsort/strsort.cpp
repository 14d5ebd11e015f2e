// strsort: asks for up to 25 lines of text, sorts them into ascending byte order and lists them,
// in cycles, until an empty entry at the first prompt of a cycle.

#include "console/console.h"

#include <algorithm>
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

// strcmp compares the bytes as unsigned char, which is the order the listing promises. Most
// entries differ in their first byte already, and that test costs less than the call.
bool comes_before(const Slot& a, const Slot& b) {
    if (a.text[0] != b.text[0]) {
        return static_cast<unsigned char>(a.text[0]) < static_cast<unsigned char>(b.text[0]);
    }
    return std::strcmp(a.text, b.text) < 0;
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
        std::sort(stringTable, stringTable + entryCount, comes_before);
        console::write_line("\nHere are the sorted strings...");
        for (int j = 0; j < entryCount; ++j) {
            console::write_entry_number(j + 1);
            console::write_line(stringTable[j].text);
        }
    }
    console::finish();
    return 0;
}

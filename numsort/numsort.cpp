// numsort: asks for up to 25 numbers, sorts them with its own quicksort and lists them, in
// cycles, until an empty entry at the first prompt of a cycle.

#include "console/console.h"
#include "numsort/decimal_value.h"
#include "numsort/quicksort.h"

#include <cstdint>
#include <span>

namespace {

std::int16_t entryCount;
char lineBuffer[LINE_SIZE];

// Reads the cycle's entries one by one into lineBuffer, as the dialogue asks for them, and
// stores their values.
void read_cycle() {
    for (entryCount = 0; entryCount < MAX_ENTRIES; ++entryCount) {
        // End of input leaves the entry empty, so it ends the entry phase as an empty line does.
        console::read_entry(entryCount + 1, lineBuffer);
        if (lineBuffer[0] == '\0') {
            break;
        }
        numberTable[entryCount] = decimalValue(lineBuffer);
    }
}

} // namespace

int main() {
    console::start();
    console::PlainLine entries[MAX_ENTRIES];
    for (;;) {
        console::write_line("\nEnter numbers to be sorted...");
        entryCount = static_cast<std::int16_t>(console::take_plain_cycle(entries));
        if (entryCount >= 0) {
            for (int k = 0; k < entryCount; ++k) {
                numberTable[k] = decimal_value_at(entries[k].text);
            }
        } else {
            read_cycle();
        }
        if (entryCount == 0) {
            break;
        }
        quicksort(0, static_cast<std::int16_t>(entryCount - 1));
        console::write_line("\nHere are the sorted numbers...");
        console::write_list(std::span<const std::int16_t>(numberTable, entryCount));
    }
    console::finish();
    return 0;
}

#include "numsort/quicksort.h"

#include "nesting_probe.h"

std::int16_t numberTable[MAX_ENTRIES];

// The scans need no bound of their own above: the upward scan stops at slot right at the latest,
// where the value equals the pivot. Below, slot left - 1 stops the downward scan by its value,
// or for left = 0 the bound j > 0 does; slot left - 1 is restored before the partitioning ends.
void quicksort(std::int16_t left, std::int16_t right) {
    [[maybe_unused]] NestingProbe probe;
    if (right <= left) {
        return;
    }
    auto i = static_cast<std::int16_t>(left - 1);
    std::int16_t j = right;
    std::int16_t t;
    for (;;) {
        do {
            ++i;
        } while (numberTable[i] < numberTable[right]);
        do {
            --j;
        } while (numberTable[j] > numberTable[right] && j > 0);
        t = numberTable[i];
        numberTable[i] = numberTable[j];
        numberTable[j] = t;
        if (j <= i) {
            break;
        }
    }
    // The scans have crossed and the last exchange was one too many: undo it and move the pivot
    // between the two parts.
    numberTable[j] = numberTable[i];
    numberTable[i] = numberTable[right];
    numberTable[right] = t;
    quicksort(left, static_cast<std::int16_t>(i - 1));
    quicksort(static_cast<std::int16_t>(i + 1), right);
}

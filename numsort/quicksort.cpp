#include "numsort/quicksort.h"

#include "nesting_probe.h"

#include <algorithm>
#include <cstdint>

std::int16_t numberTable[MAX_ENTRIES];

namespace {

static_assert(MAX_ENTRIES <= 32, "a bit for every slot in a 32-bit mask");

// The lowest and the highest bit set in slots, which has one: no test for an empty mask.
int lowest_slot(std::uint32_t slots) {
    return __builtin_ctz(slots);
}
int highest_slot(std::uint32_t slots) {
    return 31 - __builtin_clz(slots);
}

} // namespace

// The partition is the classic one of two scans towards each other: the upward scan stops at a
// value not less than the pivot, the downward scan at a value not greater (or at slot 0), the
// two values are exchanged, and so on until the scans cross; the last exchange is then undone
// and the pivot exchanged with the slot where the upward scan stopped.
//
// Where the scans stop is known beforehand, without a branch on each value: until they cross,
// the upward scan stops exactly at the slots that held a value not less than the pivot when the
// partition began, in ascending order, and the downward scan at those that held a value not
// greater, in descending order, since the slots between the two scans are still as they were.
// Both sets are taken at once as bit masks, and the exchanges are their pairs, lowest with
// highest, in the same order, as long as the upward slot lies below the downward one. At the
// crossing, the upward scan stops at its next such slot or, when there is none before it, at the
// slot where the downward scan stopped last, which holds a value not less than the pivot by then.
//
// Only the slots left to right are read. The downward scan needs no bound of its own above slot
// left: slot left - 1 stops it by its value (not greater than any in the range, as the callers
// keep it), or for left = 0 the bound at slot 0 does, so that slot is among its stops unread.
// The upward scan stops at slot right at the latest, where the value is the pivot.
void quicksort(std::int16_t left, std::int16_t right) {
    [[maybe_unused]] NestingProbe probe(left, right);
    if (right <= left) {
        return;
    }
    const std::int16_t pivot = numberTable[right];
    // The slots, as bit masks, where the upward scan and the downward scan would stop.
    std::uint32_t ups = 0;
    std::uint32_t downs = 1u << (left > 0 ? left - 1 : 0);
    for (int k = left; k <= right; ++k) {
        const std::int16_t value = numberTable[k];
        ups |= static_cast<std::uint32_t>(value >= pivot) << k;
        downs |= static_cast<std::uint32_t>(value <= pivot) << k;
    }
    downs &= ~(1u << right);
    int last_down = right;
    for (;;) {
        // Neither mask runs out before the scans cross: slot right is among the upward stops and
        // slot left - 1 (or 0) among the downward ones.
        const int up = lowest_slot(ups);
        const int down = highest_slot(downs);
        if (down <= up) {
            break;
        }
        std::swap(numberTable[up], numberTable[down]);
        last_down = down;
        ups &= ups - 1;
        downs ^= 1u << down;
    }
    const int i = std::min(lowest_slot(ups), last_down);
    numberTable[right] = numberTable[i];
    numberTable[i] = pivot;
    quicksort(left, static_cast<std::int16_t>(i - 1));
    quicksort(static_cast<std::int16_t>(i + 1), right);
}

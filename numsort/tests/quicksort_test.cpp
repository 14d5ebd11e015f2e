/*
 * Checks quicksort both by its result and by the way it gets there. Most tests go through
 * sort_entries, which loads the global numberTable, clears what NestingProbe recorded and sorts;
 * the two range tests load the table and call quicksort directly. The last test compares the
 * recorded calls with those of ScanSort, a plain two-scan version working on a table of its own.
 * The table and the probe's records are shared by all tests, so each test sets up what it reads.
 * The file needs NUMSORT_NESTING_PROBE defined, because the empty probe has no records.
 */
#include "numsort/quicksort.h"

#include "nesting_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Table = std::array<std::int16_t, MAX_ENTRIES>;

// Fills the table with values, the slots behind them with a marker no value equals, sorts the
// filled slots, and returns the whole table and how deeply the sort nested.
struct Sorted {
    Table table;
    int depth;
};

// The tests that look for the marker use fixed values, none of which is -12345.
constexpr std::int16_t marker = -12345;

// Takes at most MAX_ENTRIES values, since the copy into numberTable has no check of its own. The
// probe's calls stay available after the return, until the next sort clears them.
Sorted sort_entries(const std::vector<std::int16_t>& values) {
    std::fill(std::begin(numberTable), std::end(numberTable), marker);
    std::copy(values.begin(), values.end(), numberTable);
    NestingProbe::deepest = 0;
    NestingProbe::calls.clear();
    quicksort(0, static_cast<std::int16_t>(values.size() - 1));
    // Every probe takes back its own step when its call returns, so anything but 0 means that the
    // count is out of balance.
    EXPECT_EQ(NestingProbe::depth, 0);
    Sorted result{{}, NestingProbe::deepest};
    std::copy(std::begin(numberTable), std::end(numberTable), result.table.begin());
    return result;
}

std::vector<std::int16_t> entries(const Sorted& sorted, std::size_t count) {
    return {sorted.table.begin(), sorted.table.begin() + static_cast<std::ptrdiff_t>(count)};
}

struct SortCase {
    std::vector<std::int16_t> values;
    std::vector<std::int16_t> sorted;
};

// The case with both 16-bit limits tells signed from unsigned comparison: unsigned order would be
// 0, 32767, -32768, -1.
const SortCase sort_cases[] = {
    {{4, -2, 9, 4, 1}, {-2, 1, 4, 4, 9}},
    {{2, 3, 1}, {1, 2, 3}},
    {{7}, {7}},
    {{7, 3}, {3, 7}},
    {{3, 7}, {3, 7}},
    {{5, 5}, {5, 5}},
    {{0, -1, 32767, -32768}, {-32768, -1, 0, 32767}},
    {{1, 1, 0, 0, 1, 0}, {0, 0, 0, 1, 1, 1}},
};

TEST(Quicksort, SortsInAscendingSignedOrder) {
    for (const auto& c : sort_cases) {
        const Sorted result = sort_entries(c.values);
        EXPECT_EQ(entries(result, c.values.size()), c.sorted);
    }
}

TEST(Quicksort, SlotsAboveRightUntouched) {
    for (const auto& c : sort_cases) {
        const Sorted result = sort_entries(c.values);
        for (std::size_t k = c.values.size(); k < MAX_ENTRIES; ++k) {
            EXPECT_EQ(result.table[k], marker) << "slot " << k;
        }
    }
}

// A range that starts above slot 0 relies on slot left - 1 to stop the downward scan; the slot
// is briefly written and must hold its own value again afterwards.
TEST(Quicksort, SlotBelowTheRangeRestored) {
    std::fill(std::begin(numberTable), std::end(numberTable), marker);
    const std::int16_t values[] = {-7, 3, 1, 2, 0, 9};
    std::copy(std::begin(values), std::end(values), numberTable);
    // Slot 0 holds -7, not greater than any value in the range, as quicksort requires. After 9 is
    // placed, the call on slots 1 to 4 has the pivot 0, the smallest there, so only slot 0 is left
    // as a downward stop.
    quicksort(1, 5);
    EXPECT_EQ(numberTable[0], -7);
    EXPECT_EQ(std::vector<std::int16_t>(numberTable + 1, numberTable + 6),
              (std::vector<std::int16_t>{0, 1, 2, 3, 9}));
    EXPECT_EQ(numberTable[6], marker);
}

TEST(Quicksort, RangeOfOneSlotOrNoneChangesNothing) {
    std::fill(std::begin(numberTable), std::end(numberTable), 0);
    // Slots 3 and 4 are out of order, so an exchange between them would show. That 9 stands below
    // a range starting at slot 4 does no harm, as quicksort returns before it reads the table.
    numberTable[3] = 9;
    numberTable[4] = 1;
    quicksort(4, 4);
    quicksort(4, 3);
    EXPECT_EQ(numberTable[3], 9);
    EXPECT_EQ(numberTable[4], 1);
}

std::vector<std::int16_t> run_of(int first, int step) {
    std::vector<std::int16_t> values;
    for (int k = 0; k < MAX_ENTRIES; ++k) {
        values.push_back(static_cast<std::int16_t>(first + step * k));
    }
    return values;
}

// In sorted or reversed tables each pivot is the largest or smallest of its range, so the ranges
// shrink by one slot from 25 to 1: 25 nested calls. Equal values stop both scans at every slot, so
// the pivot lands in the middle and the longest ranges go 25, 12, 6, 3, 1: five calls.
TEST(Quicksort, NestingDepth) {
    const auto ascending = run_of(-12, 1);
    const auto descending = run_of(12, -1);
    const auto equal = run_of(5, 0);

    const Sorted from_ascending = sort_entries(ascending);
    EXPECT_EQ(entries(from_ascending, MAX_ENTRIES), ascending);
    EXPECT_EQ(from_ascending.depth, 25);

    const Sorted from_descending = sort_entries(descending);
    EXPECT_EQ(entries(from_descending, MAX_ENTRIES), ascending);
    EXPECT_EQ(from_descending.depth, 25);

    const Sorted from_equal = sort_entries(equal);
    EXPECT_EQ(entries(from_equal, MAX_ENTRIES), equal);
    EXPECT_LE(from_equal.depth, 5);
}

TEST(Quicksort, AgreesWithTheLibrarySortOnRandomTables) {
    // The fixed seed gives the same tables on every run; the unsigned arithmetic wraps by
    // definition.
    unsigned state = 7;
    for (int round = 0; round < 2000; ++round) {
        state = state * 1103515245u + 12345u;
        const std::size_t count = 1 + (state >> 8) % MAX_ENTRIES;
        std::vector<std::int16_t> values;
        for (std::size_t k = 0; k < count; ++k) {
            state = state * 1103515245u + 12345u;
            // A narrow range in some rounds gives many equal values.
            const unsigned spread = round % 2 == 0 ? 65536u : 4u;
            // With the wide spread, values from 32768 up become negative: 40000 is stored as
            // -25536.
            values.push_back(static_cast<std::int16_t>((state >> 8) % spread));
        }
        std::vector<std::int16_t> expected = values;
        std::sort(expected.begin(), expected.end());
        const Sorted result = sort_entries(values);
        ASSERT_EQ(entries(result, count), expected) << "round " << round;
        // Each partition puts one pivot in its final slot, so a nested call has at least one slot
        // fewer.
        ASSERT_LE(result.depth, static_cast<int>(count));
    }
}

// The partition written out as its two scans, step by step, each stopping at the value it
// meets: the program's sort must make the same calls, each on the table this one leaves behind,
// so that every partition exchanged the same slots.
struct ScanSort {
    std::array<std::int16_t, MAX_ENTRIES> table;
    std::vector<NestingProbe::Call> calls;

    void sort(int left, int right) {
        // Recorded before the early return, as the probe does, so that ranges of one slot or none
        // are in the list too.
        calls.push_back({left, right, table});
        if (right <= left) {
            return;
        }
        // Both scans step before they compare, so they start one slot outside the part they
        // examine; the pivot in slot right is never exchanged by the loop.
        int i = left - 1;
        int j = right;
        std::int16_t t;
        for (;;) {
            do {
                ++i;
            } while (table[i] < table[right]);
            do {
                --j;
            } while (table[j] > table[right] && j > 0);
            t = table[i];
            table[i] = table[j];
            table[j] = t;
            if (j <= i) {
                break;
            }
        }
        // Undoes the last exchange, made after the scans had crossed, and puts the pivot in slot
        // i. For 4 -2 9 4 1 the first exchange gives -2 4 9 4 1; the scans then cross at i = 1, j
        // = 0, and the table ends as -2 1 9 4 4.
        table[j] = table[i];
        table[i] = table[right];
        table[right] = t;
        // Left before right, as in quicksort, because the call lists are compared in order.
        sort(left, i - 1);
        sort(i + 1, right);
    }
};

std::vector<NestingProbe::Call> scan_sort_calls(const std::vector<std::int16_t>& values) {
    ScanSort scan{};
    // The recorded tables are compared whole, so the unused slots must hold the same marker as in
    // sort_entries.
    std::fill(scan.table.begin(), scan.table.end(), marker);
    std::copy(values.begin(), values.end(), scan.table.begin());
    scan.sort(0, static_cast<int>(values.size()) - 1);
    return scan.calls;
}

TEST(Quicksort, PartitionsAsTheTwoScansDo) {
    std::vector<std::vector<std::int16_t>> tables = {
        run_of(-12, 1), run_of(12, -1), run_of(5, 0), {1, 2}, {2, 1}, {3, 1, 2}, {2, 2, 1}};
    unsigned state = 11;
    for (int round = 0; round < 6000; ++round) {
        state = state * 1103515245u + 12345u;
        const std::size_t count = 1 + (state >> 8) % MAX_ENTRIES;
        // Wide values, few distinct ones, two, and values that are mostly in order.
        const unsigned spread[] = {65536u, 5u, 2u, 65536u};
        std::vector<std::int16_t> values;
        for (std::size_t k = 0; k < count; ++k) {
            state = state * 1103515245u + 12345u;
            auto value = static_cast<int>((state >> 8) % spread[round % 4]);
            if (round % 4 == 3) {
                // Slots rise by 100 with up to 149 added, so only neighbours can be out of order;
                // the largest value, -30219, still fits 16 bits.
                value = static_cast<int>(k) * 100 + value % 150 - 32768;
            }
            values.push_back(static_cast<std::int16_t>(value));
        }
        tables.push_back(values);
    }
    for (const auto& values : tables) {
        // Run for the calls it leaves in the probe; the sorted table itself is not needed here.
        sort_entries(values);
        ASSERT_EQ(NestingProbe::calls, scan_sort_calls(values))
            << "a table of " << values.size() << " values, the first " << values[0];
    }
}

} // namespace

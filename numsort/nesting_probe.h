#pragma once

// Lets the tests see how quicksort calls itself: how deeply it nests, and the range and the
// whole table at the start of every call, which pins where each partition left every value.
// The program is built with the empty probe, which costs nothing; the test build of
// quicksort.cpp defines NUMSORT_NESTING_PROBE and records.
#if defined(NUMSORT_NESTING_PROBE)

#include "numsort/quicksort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

struct NestingProbe {
    struct Call {
        int left, right;
        std::array<std::int16_t, MAX_ENTRIES> table;
        friend bool operator==(const Call&, const Call&) = default;
    };
    static inline int depth = 0;
    static inline int deepest = 0;
    static inline std::vector<Call> calls;

    NestingProbe(int left, int right) {
        if (++depth > deepest) {
            deepest = depth;
        }
        Call call{left, right, {}};
        std::copy(std::begin(numberTable), std::end(numberTable), call.table.begin());
        calls.push_back(call);
    }
    ~NestingProbe() { --depth; }
    NestingProbe(const NestingProbe&) = delete;
    NestingProbe& operator=(const NestingProbe&) = delete;
};

#else

struct NestingProbe {
    constexpr NestingProbe(int, int) {}
};

#endif

#pragma once

// Lets the tests see how deeply quicksort nests. The program is built with the empty probe,
// which costs nothing; the test build of quicksort.cpp defines NUMSORT_NESTING_PROBE and counts.
#if defined(NUMSORT_NESTING_PROBE)

struct NestingProbe {
    static inline int depth = 0;
    static inline int deepest = 0;

    NestingProbe() {
        if (++depth > deepest) {
            deepest = depth;
        }
    }
    ~NestingProbe() { --depth; }
    NestingProbe(const NestingProbe&) = delete;
    NestingProbe& operator=(const NestingProbe&) = delete;
};

#else

struct NestingProbe {};

#endif

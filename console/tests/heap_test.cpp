// Both programs, run under valgrind through whole cycles, make no heap allocation at all: not in
// their own code, not in the libraries they load.

#include "support/program_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string heap_usage(const char* program, const std::string& input) {
    const auto result = program_runner::run({VALGRIND_PATH, "--error-exitcode=3", program}, input);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::size_t at = result.err.find("total heap usage:");
    return at == std::string::npos ? result.err
                                   : result.err.substr(at, result.err.find('\n', at) - at);
}

TEST(Heap, StrsortAllocatesNothing) {
    EXPECT_EQ(heap_usage(STRSORT_PATH, "pear\napple\n\x80\n\n" + std::string(500, 'x') + "\n\n"),
              "total heap usage: 0 allocs, 0 frees, 0 bytes allocated");
}

TEST(Heap, NumsortAllocatesNothing) {
    EXPECT_EQ(heap_usage(NUMSORT_PATH, "4\n-2\n9\n4\n1\n\n40000\n\n"),
              "total heap usage: 0 allocs, 0 frees, 0 bytes allocated");
}

} // namespace

#include <gtest/gtest.h>

#include "res/resources.h"

using namespace pm::res;

namespace {
const std::uint8_t bytes_a[] = {1, 2, 3};
const std::uint8_t bytes_b[] = {4};
} // namespace

// Types 900 and 901 keep clear of anything a generated resource source registers.
TEST(ResourceTable, FindsWhatWasRegisteredByTypeAndId) {
    register_resource(900, 1, bytes_a);
    register_resource(901, 1, bytes_b);
    const auto a = find_resource(900, 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->data(), bytes_a);
    EXPECT_EQ(a->size(), 3u);
    EXPECT_EQ(find_resource(901, 1)->data(), bytes_b);
    EXPECT_FALSE(find_resource(900, 2));
    EXPECT_FALSE(find_resource(902, 1));
}

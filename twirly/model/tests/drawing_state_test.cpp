/*
 * Pins the initial drawing state and the colour table; the values hold only while nothing in the
 * process has changed the globals.
 */
#include <gtest/gtest.h>

#include "twirly_model.h"

TEST(DrawingState, StartsWithTheDefaults) {
    EXPECT_EQ(numBoxes, 50);
    EXPECT_EQ(incDivisor, 20);
    EXPECT_EQ(cxClient, 0);
    EXPECT_EQ(cyClient, 0);
    EXPECT_EQ(bgColorCmd, 23);
    EXPECT_EQ(fgColorCmd, 32);
}

TEST(ColorTable, BlackAndWhiteAreTheFixedColoursNotTheSystemOnes) {
    const std::int32_t expected[16] = {-1, 1, 2, 3, 4, 5, 6, -2, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(colorTable[k], expected[k]) << "entry " << k;
    // Commands 23 and 32 select entries 7 and 0.
    EXPECT_EQ(colorTable[bgColorCmd - 16], -2);
    EXPECT_EQ(colorTable[fgColorCmd - 32], -1);
}

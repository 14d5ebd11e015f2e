/*
 * Checks how theme lengths given for 96 dots per inch are scaled to other densities, first through
 * the scaling function alone and then through the shared metrics that follow the density set last.
 */
#include <gtest/gtest.h>

#include "pmwin/theme.h"

namespace {

using pm::win::theme::Metrics;
using pm::win::theme::scaled;

// Halves round up: 3 at 144 dpi is 4.5 and gives 5. 1 at 24 dpi is a quarter pixel and is raised
// to 1, while 0 stays 0.
TEST(Theme, LengthsRoundToWholeDevicePixelsAndNeverVanish) {
    struct Case {
        LONG plain;
        int dpi;
        LONG expected;
    };
    const Case cases[] = {
        {1, 96, 1},  {2, 96, 2},  {1, 192, 2}, {3, 192, 6},  {1, 144, 2},
        {2, 144, 3}, {3, 144, 5}, {1, 120, 1}, {8, 120, 10}, {14, 288, 42},
        {1, 48, 1},  {1, 24, 1},  {0, 192, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaled(c.plain, c.dpi), c.expected) << c.plain << " at " << c.dpi << " dpi";
}

TEST(Theme, MetricsFollowTheDensityAndComeBack) {
    const Metrics plain;
    pm::win::theme::set_dots_per_inch(192);
    // A copy, so that the values for 192 can still be compared after the density changes.
    const Metrics doubled = pm::win::theme::metrics();
    EXPECT_EQ(doubled.line, 2 * plain.line);
    EXPECT_EQ(doubled.bevel, 2 * plain.bevel);
    EXPECT_EQ(doubled.dialog_border, 2 * plain.dialog_border);
    EXPECT_EQ(doubled.check_width, 2 * plain.check_width);
    EXPECT_EQ(doubled.separator_height, 2 * plain.separator_height);

    pm::win::theme::set_dots_per_inch(144);
    const Metrics& half_again = pm::win::theme::metrics();
    EXPECT_EQ(half_again.dialog_border, half_again.line + half_again.bevel);
    EXPECT_GT(half_again.bevel, plain.bevel);
    EXPECT_LT(half_again.bevel, doubled.bevel);

    // The density outlives the test, so it is set back to 96.
    pm::win::theme::set_dots_per_inch(96);
    EXPECT_EQ(pm::win::theme::metrics().bar_padding_x, plain.bar_padding_x);
    EXPECT_EQ(pm::win::theme::metrics().dialog_border, plain.dialog_border);
}

} // namespace

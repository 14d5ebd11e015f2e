// Lengths between the compositor's units and device pixels: a window the compositor sizes
// keeps its size through the round trip, a picture always fits its buffer, and the density
// follows the scale.
#include <gtest/gtest.h>

#include "driver/wayland/surface_scale.h"

using pm::driver::wayland::SurfaceScale;

namespace {

// No scale is below 120: under it, two logical lengths could round to one device length, and the
// round trip below could not hold.
const int scales_in_120ths[] = {120, 126, 144, 150, 180, 210, 240, 300, 360};

} // namespace

// The negative case shows the direction: -3 at 180 is -4.5 and becomes -5, where adding a half and
// rounding down would give -4.
TEST(SurfaceScale, DeviceLengthsRoundHalfAwayFromZero) {
    struct Case {
        int per_120, logical, device;
    } cases[] = {
        {180, 100, 150}, // the protocol's own example
        {180, 3, 5},     // 4.5
        {180, 1, 2},     // 1.5
        {150, 3, 4},     // 3.75
        {150, 2, 3},     // 2.5
        {126, 10, 11},   // 10.5
        {240, 7, 14},    {180, -3, -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SurfaceScale::preferred(c.per_120).to_device(c.logical), c.device)
            << c.logical << " at " << c.per_120 << "/120";
}

// Rounding up alone would fail here. At 126, 10 units are 10.5 pixels, rounded to 11; 11 pixels
// back are 10.48 units, so 11 at first, and length_to_logical() steps down to 10 because 10 units
// already give 11 pixels.
TEST(SurfaceScale, ALengthTheCompositorGaveComesBackUnchanged) {
    for (int per_120 : scales_in_120ths) {
        const SurfaceScale scale = SurfaceScale::preferred(per_120);
        for (int logical = 0; logical <= 4000; ++logical)
            ASSERT_EQ(scale.length_to_logical(scale.to_device(logical)), logical)
                << logical << " at " << per_120 << "/120";
    }
}

// At 180, 4 pixels need 3 units, since 2 units give only 3 pixels; the buffer is then 5 pixels
// long, one more than the picture.
TEST(SurfaceScale, APictureFitsTheFewestUnitsThatHoldIt) {
    for (int per_120 : scales_in_120ths) {
        const SurfaceScale scale = SurfaceScale::preferred(per_120);
        for (int device = 0; device <= 4000; ++device) {
            const int logical = scale.length_to_logical(device);
            ASSERT_GE(scale.to_device(logical), device) << device << " at " << per_120 << "/120";
            ASSERT_EQ(scale.buffer_length(device), scale.to_device(logical));
            // Zero units have no smaller length to compare with.
            if (logical > 0) {
                ASSERT_LT(scale.to_device(logical - 1), device)
                    << device << " at " << per_120 << "/120";
            }
        }
    }
}

// At scale 3, 1000 pixels take 334 units, as 333 hold only 999, and the buffer grows to 1002.
TEST(SurfaceScale, WholeScalesShowWholeUnits) {
    struct Case {
        int scale, device, logical, buffer;
    } cases[] = {
        {1, 641, 641, 641},   {2, 1280, 640, 1280}, {2, 1281, 641, 1282},
        {3, 1000, 334, 1002}, {2, 1, 1, 2},         {2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const SurfaceScale scale = SurfaceScale::whole(c.scale);
        EXPECT_EQ(scale.length_to_logical(c.device), c.logical) << c.device << " at " << c.scale;
        EXPECT_EQ(scale.buffer_length(c.device), c.buffer) << c.device << " at " << c.scale;
        EXPECT_EQ(scale.buffer_scale(), c.scale);
    }
    // The ratio is the same as whole(2), but a fractional scale leaves the sizing to the viewport.
    EXPECT_EQ(SurfaceScale::preferred(240).buffer_scale(), 1);
}

// Positions round down, also below zero: at 240, pixel -1 lies in unit -1, where plain integer
// division would put it in unit 0 together with pixel 1.
TEST(SurfaceScale, PositionsFallInTheUnitTheyAreIn) {
    struct Case {
        int per_120, device, logical;
    } cases[] = {
        {240, 5, 2}, {240, -1, -1}, {240, -2, -1}, {240, -3, -2}, {180, 2, 1}, {180, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SurfaceScale::preferred(c.per_120).position_to_logical(c.device), c.logical)
            << c.device << " at " << c.per_120 << "/120";
}

// 126 is the case that needs rounding: 96 * 126 / 120 is 100.8, so 101.
TEST(SurfaceScale, TheDensityFollowsTheScale) {
    struct Case {
        int per_120, dpi;
    } cases[] = {{120, 96}, {180, 144}, {240, 192}, {150, 120}, {126, 101}, {360, 288}};
    for (const Case& c : cases)
        EXPECT_EQ(SurfaceScale::preferred(c.per_120).dots_per_inch(), c.dpi) << c.per_120;
}

/*
 * Tests boxes, lines, colours, clipping and handle checks through the public Gpi calls, by looking
 * at the pixels they leave. A test draws on a Canvas, whose framebuffer starts in one marker
 * colour, and drawn collects each window pixel that no longer has it, margin included, so stray
 * pixels show up as well as absent ones. Expected sets mostly come from rect_pixels; the line test
 * instead works out the nearest pixels by itself and compares.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "canvas.h"
#include "pmgpi.h"
#include "pmgpi/presentation_space.h"

namespace pm::gpi::testing {
namespace {

// Must not exceed the margin Canvas uses by default: drawn reads this far outside the window, and
// one pixel more would fall outside the framebuffer.
constexpr int margin = 3;

// Every window pixel of the canvas, margin included, that has changed. Unless `text` is
// set, each must have changed as a whole block.
std::set<std::pair<int, int>> drawn(const Canvas& canvas, int width, int height,
                                    bool text = false) {
    std::set<std::pair<int, int>> pixels;
    for (int y = -margin; y < height + margin; ++y) {
        for (int x = -margin; x < width + margin; ++x) {
            if (text ? canvas.touched(x, y) : canvas.at(x, y) != untouched)
                pixels.insert({x, y});
        }
    }
    return pixels;
}

// Both corners are included, as in GpiBox, so (0, 0) to (11, 6) gives 12 * 7 = 84 pixels. The
// corners must come in ascending order; otherwise the set is empty.
std::set<std::pair<int, int>> rect_pixels(int x0, int y0, int x1, int y1) {
    std::set<std::pair<int, int>> pixels;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            pixels.insert({x, y});
    }
    return pixels;
}

TEST(GpiBox, FillCoversBothCornersInAnyOrder) {
    struct Case {
        POINTL from, to;
    };
    // The same box from each of its four corners, then a box whose corners coincide, which must
    // still fill one pixel.
    const Case cases[] = {
        {{2, 3}, {7, 5}}, {{7, 5}, {2, 3}}, {{2, 5}, {7, 3}}, {{7, 3}, {2, 5}}, {{4, 4}, {4, 4}},
    };
    for (const Case& c : cases) {
        // A fresh canvas for each case, since drawn cannot tell this box from what an earlier one
        // left.
        Canvas canvas(10, 8);
        POINTL from = c.from, to = c.to;
        ASSERT_TRUE(GpiSetColor(canvas.hps(), CLR_RED));
        ASSERT_TRUE(GpiMove(canvas.hps(), &from));
        EXPECT_EQ(GpiBox(canvas.hps(), DRO_FILL, &to, 0, 0), GPI_OK);
        EXPECT_EQ(drawn(canvas, 10, 8), rect_pixels(std::min(from.x, to.x), std::min(from.y, to.y),
                                                    std::max(from.x, to.x), std::max(from.y, to.y)))
            << from.x << "," << from.y << " to " << to.x << "," << to.y;
        // The set comparison shows only that pixels changed; this checks that they changed to the
        // chosen colour.
        EXPECT_EQ(canvas.at(from.x, from.y), rgb_of(CLR_RED));
    }
}

TEST(GpiBox, WholeWindowFillAndBorderOutline) {
    Canvas canvas(12, 7);
    // The far corner is the last pixel, one less than the size each way, because the fill includes
    // it.
    POINTL origin{0, 0}, far{11, 6};
    GpiSetColor(canvas.hps(), CLR_BLUE);
    GpiMove(canvas.hps(), &origin);
    GpiBox(canvas.hps(), DRO_FILL, &far, 0, 0);
    EXPECT_EQ(drawn(canvas, 12, 7), rect_pixels(0, 0, 11, 6));

    // The client's way of drawing a box: move to P0, then P1, P2, P3 and back to P0.
    GpiSetColor(canvas.hps(), CLR_YELLOW);
    POINTL box[5] = {{0, 0}, {0, 6}, {11, 6}, {11, 0}, {0, 0}};
    GpiMove(canvas.hps(), &box[0]);
    // The count is 4, not 5: the first point was set by GpiMove, and the last repeats it to close
    // the outline.
    EXPECT_EQ(GpiPolyLine(canvas.hps(), 4, &box[1]), GPI_OK);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The outline was drawn over the fill, so the border must be wholly yellow and the
            // inside still blue. A line one pixel off would break one or the other.
            const bool edge = x == 0 || y == 0 || x == 11 || y == 6;
            EXPECT_EQ(canvas.at(x, y), rgb_of(edge ? CLR_YELLOW : CLR_BLUE)) << x << "," << y;
        }
    }
}

TEST(GpiBox, OutlineIsTheBorderOfTheFill) {
    Canvas canvas(10, 8);
    POINTL from{6, 1}, to{1, 5};
    // No colour is set here, so the box comes out in the initial CLR_NEUTRAL, which is black and
    // differs from the marker.
    GpiMove(canvas.hps(), &from);
    EXPECT_EQ(GpiBox(canvas.hps(), DRO_OUTLINE, &to, 0, 0), GPI_OK);
    std::set<std::pair<int, int>> border = rect_pixels(1, 1, 6, 5);
    // Taking the inner 4 by 3 pixels from the 6 by 5 box leaves 30 - 12 = 18 border pixels.
    for (const auto& inside : rect_pixels(2, 2, 5, 4))
        border.erase(inside);
    EXPECT_EQ(drawn(canvas, 10, 8), border);
    EXPECT_EQ(GpiBox(canvas.hps(), 0, &to, 0, 0), GPI_ERROR);
}

TEST(Gpi, PointZeroIsTheBottomLeftDevicePixel) {
    Canvas canvas(6, 4);
    POINTL origin{0, 0};
    GpiSetColor(canvas.hps(), CLR_GREEN);
    GpiMove(canvas.hps(), &origin);
    // A box to the current position itself covers exactly one pixel, which makes it a way to set a
    // single point.
    GpiBox(canvas.hps(), DRO_FILL, &origin, 0, 0);
    POINTL up{1, 3};
    GpiMove(canvas.hps(), &up);
    GpiBox(canvas.hps(), DRO_FILL, &up, 0, 0);

    const driver::Rect& w = canvas.window();
    const driver::Framebuffer& fb = canvas.framebuffer();
    // Reads the framebuffer directly rather than through Canvas::at, which uses the mapping under
    // test. With the window at (3, 3) and 4 high, window pixel (0, 0) must be device pixel (3, 6),
    // and (1, 3) must be (4, 3).
    EXPECT_EQ(fb.at(w.x, w.y + w.height - 1), rgb_of(CLR_GREEN));
    EXPECT_EQ(fb.at(w.x + 1, w.y), rgb_of(CLR_GREEN));
    EXPECT_EQ(drawn(canvas, 6, 4), (std::set<std::pair<int, int>>{{0, 0}, {1, 3}}));
}

TEST(GpiPolyLine, DrawsBothEndsAndMovesTheCurrentPosition) {
    Canvas canvas(20, 12);
    POINTL start{1, 1};
    POINTL points[] = {{9, 1}, {9, 7}, {3, 10}};
    GpiMove(canvas.hps(), &start);
    GpiSetColor(canvas.hps(), CLR_DARKRED);
    EXPECT_EQ(GpiPolyLine(canvas.hps(), 3, points), GPI_OK);
    // The last segment is slanted, so only its ends are checked; the two straight ones are checked
    // pixel by pixel below.
    for (const POINTL& p : {start, points[0], points[1], points[2]})
        EXPECT_EQ(canvas.at(p.x, p.y), rgb_of(CLR_DARKRED)) << p.x << "," << p.y;
    for (int x = 1; x <= 9; ++x)
        EXPECT_EQ(canvas.at(x, 1), rgb_of(CLR_DARKRED));
    for (int y = 1; y <= 7; ++y)
        EXPECT_EQ(canvas.at(9, y), rgb_of(CLR_DARKRED));
    // One pixel beyond the corner at (9, 1) and one beyond the corner at (9, 7): a segment must
    // stop at its end point.
    EXPECT_EQ(canvas.at(10, 1), untouched);
    EXPECT_EQ(canvas.at(9, 8), untouched);

    // The next line starts where the poly-line ended.
    POINTL next{17, 10};
    // A second colour tells the new line from the poly-line, whose end pixel (3, 10) it draws
    // over.
    GpiSetColor(canvas.hps(), CLR_CYAN);
    EXPECT_EQ(GpiLine(canvas.hps(), &next), GPI_OK);
    for (int x = 3; x <= 17; ++x)
        EXPECT_EQ(canvas.at(x, 10), rgb_of(CLR_CYAN));
    EXPECT_EQ(canvas.at(2, 10), untouched);
    // No points is a valid request even with a null array, while a negative count is refused
    // although the array is good.
    EXPECT_EQ(GpiPolyLine(canvas.hps(), 0, nullptr), GPI_OK);
    EXPECT_EQ(GpiPolyLine(canvas.hps(), -1, points), GPI_ERROR);
}

// A line has one pixel per step of its longer axis, the nearest to the exact line (either at
// a tie), and the same pixels whichever end it is drawn from.
TEST(GpiLine, ExactAndTheSameInBothDirections) {
    constexpr int size = 30;
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // From -6 to 35 for a window of 0 to 29, so that many lines cross an edge and clipping is
    // tested along with the shape.
    std::uniform_int_distribution<int> coordinate(-6, size + 5);
    for (int i = 0; i < 400; ++i) {
        const POINTL a{coordinate(random), coordinate(random)};
        const POINTL b{coordinate(random), coordinate(random)};
        Canvas forward(size, size), backward(size, size);
        POINTL from = a, to = b;
        GpiMove(forward.hps(), &from);
        GpiLine(forward.hps(), &to);
        GpiMove(backward.hps(), &to);
        GpiLine(backward.hps(), &from);
        const auto pixels = drawn(forward, size, size);
        ASSERT_EQ(pixels, drawn(backward, size, size))
            << a.x << "," << a.y << " to " << b.x << "," << b.y;

        const long dx = b.x - a.x, dy = b.y - a.y;
        const bool x_major = std::labs(dx) >= std::labs(dy);
        const long run = x_major ? dx : dy, rise = x_major ? dy : dx;
        const long major0 = x_major ? a.x : a.y, minor0 = x_major ? a.y : a.x;
        auto in_window = [](long v) { return v >= 0 && v < size; };
        std::size_t counted = 0;
        for (long k = 0; k <= std::labs(run); ++k) {
            const long major = major0 + (run < 0 ? -k : k);
            // Minor coordinates within half a pixel of the exact line at this column or row.
            std::vector<long> nearest;
            for (long minor = -size; minor < 2 * size; ++minor) {
                // Multiplying through by run avoids fractions: the value is twice the distance
                // from the exact line, times run. For run 4 and rise 1, step 2 lies at 0.5, so
                // offsets 0 and 1 give -4 and 4, both within the limit of 4, and either is
                // accepted.
                const long twice_off = 2 * ((minor - minor0) * run - (major - major0) * rise);
                if (std::labs(twice_off) <= std::max(std::labs(run), 1L))
                    nearest.push_back(minor);
            }
            std::size_t hits = 0;
            for (const auto& [x, y] : pixels) {
                if ((x_major ? x : y) != major)
                    continue;
                ++hits;
                const long minor = x_major ? y : x;
                EXPECT_NE(std::find(nearest.begin(), nearest.end(), minor), nearest.end())
                    << "step " << k << " of " << a.x << "," << a.y << " to " << b.x << "," << b.y;
            }
            const auto visible = std::count_if(nearest.begin(), nearest.end(), in_window);
            // Where the candidates are a tie across the window's edge, the line may have picked
            // the one outside, so no pixel is as good as one. With all candidates visible there
            // must be exactly one.
            if (!in_window(major) || visible == 0)
                EXPECT_EQ(hits, 0u);
            else if (visible == static_cast<long>(nearest.size()))
                EXPECT_EQ(hits, 1u)
                    << "step " << k << " of " << a.x << "," << a.y << " to " << b.x << "," << b.y;
            else
                EXPECT_LE(hits, 1u);
            counted += hits;
        }
        // Each pixel has one major coordinate and is counted at that step alone, so a larger set
        // means pixels before the start or past the end.
        EXPECT_EQ(pixels.size(), counted) << "pixels off the line";

        // A line inside the window is point-symmetric about its midpoint, but for a tie at
        // the middle step itself, which has to go one way.
        if (in_window(a.x) && in_window(a.y) && in_window(b.x) && in_window(b.y)) {
            // The middle step exists only for an even run, and lies halfway between two pixels
            // only for an odd rise. From (0, 0) to (4, 1) it is drawn at (2, 0), whose mirror
            // image (2, 1) is not drawn, hence one unmatched pixel.
            const bool middle_tie = std::labs(run) % 2 == 0 && std::labs(rise) % 2 == 1;
            int unmatched = 0;
            for (const auto& [x, y] : pixels)
                unmatched += pixels.count({a.x + b.x - x, a.y + b.y - y}) == 0;
            EXPECT_EQ(unmatched, middle_tie ? 1 : 0)
                << a.x << "," << a.y << " to " << b.x << "," << b.y;
        }
    }
}

// Whatever is drawn, only the pixels inside the clip change.
TEST(Gpi, NothingOutsideTheClipChanges) {
    const int width = 24, height = 16;
    const int cx = 5, cy = 4, cw = 9, ch = 6;
    Canvas canvas(width, height);
    canvas.clip_to(cx, cy, cw, ch);
    const HPS hps = canvas.hps();
    GpiSetColor(hps, CLR_PINK);
    // The box covers the whole clip, so the expected set is exactly the clip: the lines and the
    // text after it can alter the set only by escaping.
    POINTL far_low{-1000, -1000}, far_high{100000, 100000};
    GpiMove(hps, &far_low);
    GpiBox(hps, DRO_FILL, &far_high, 0, 0);
    POINTL lines[] = {{width + 50, -20}, {-30, height + 40}, {3, 2}, {20, 13}};
    GpiMove(hps, &far_low);
    GpiPolyLine(hps, 4, lines);
    // Starts 3 pixels left of the clip, so the text is cut at the edge rather than left out.
    POINTL text_at{2, 6};
    GpiCharStringAt(hps, &text_at, 11, "Clipped WWW");

    const auto inside_clip = rect_pixels(cx, cy, cx + cw - 1, cy + ch - 1);
    EXPECT_EQ(drawn(canvas, width, height, true), inside_clip);
}

TEST(Gpi, ClipOutsideTheWindowDrawsNothing) {
    Canvas canvas(10, 10);
    // A clip that covers the whole framebuffer is cut down to the window.
    canvas.clip_to_device({0, 0, canvas.framebuffer().width, canvas.framebuffer().height});
    // The box passes each side of the window by more than the margin of 3, so margin pixels would
    // change if only the framebuffer limited it.
    POINTL a{-5, -5}, b{20, 20};
    GpiMove(canvas.hps(), &a);
    GpiBox(canvas.hps(), DRO_FILL, &b, 0, 0);
    EXPECT_EQ(drawn(canvas, 10, 10), rect_pixels(0, 0, 9, 9));
}

TEST(GpiSetColor, DefaultColourTable) {
    struct Case {
        LONG index;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {CLR_WHITE, 0xFFFFFF},    {CLR_BLACK, 0x000000},    {CLR_BACKGROUND, 0xFFFFFF},
        {CLR_BLUE, 0x0000FF},     {CLR_RED, 0xFF0000},      {CLR_PINK, 0xFF00FF},
        {CLR_GREEN, 0x00FF00},    {CLR_CYAN, 0x00FFFF},     {CLR_YELLOW, 0xFFFF00},
        {CLR_NEUTRAL, 0x000000},  {CLR_DARKGRAY, 0x808080}, {CLR_DARKBLUE, 0x000080},
        {CLR_DARKRED, 0x800000},  {CLR_DARKPINK, 0x800080}, {CLR_DARKGREEN, 0x008000},
        {CLR_DARKCYAN, 0x008080}, {CLR_BROWN, 0x808000},    {CLR_PALEGRAY, 0xCCCCCC},
    };
    // One pixel per colour: entry i is drawn at x = i.
    Canvas canvas(18, 1);
    EXPECT_EQ(GpiQueryColor(canvas.hps()), CLR_NEUTRAL);
    for (int i = 0; i < 18; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(rgb_of(c.index), c.rgb) << c.index;
        EXPECT_TRUE(GpiSetColor(canvas.hps(), c.index));
        EXPECT_EQ(GpiQueryColor(canvas.hps()), c.index);
        POINTL p{i, 0};
        GpiMove(canvas.hps(), &p);
        GpiBox(canvas.hps(), DRO_FILL, &p, 0, 0);
        EXPECT_EQ(canvas.at(i, 0), c.rgb) << c.index;
    }
    for (LONG bad : {-3, 16, 0x7FFFFFFF}) {
        EXPECT_FALSE(GpiSetColor(canvas.hps(), bad));
        // A refused index must leave the colour as it was, which is the last entry of the table
        // above.
        EXPECT_EQ(GpiQueryColor(canvas.hps()), CLR_PALEGRAY);
        EXPECT_EQ(rgb_of(bad), 0x000000u);
    }
}

TEST(PresentationSpace, StaleAndUnknownHandlesAreRefused) {
    driver::Framebuffer fb;
    fb.resize(4, 4);
    const driver::Rect all{0, 0, fb.width, fb.height};
    const HPS first = create_ps(fb, all, all);
    destroy_ps(first);
    const HPS second = create_ps(fb, all, all);
    // A destroyed handle must not come back for the next presentation space, or a stale copy would
    // draw on the wrong one.
    EXPECT_NE(first, second);
    POINTL p{1, 1};
    for (HPS bad : {first, HPS{NULLHANDLE}, second + 1}) {
        EXPECT_FALSE(GpiSetColor(bad, CLR_RED));
        EXPECT_FALSE(GpiMove(bad, &p));
        EXPECT_EQ(GpiBox(bad, DRO_FILL, &p, 0, 0), GPI_ERROR);
        EXPECT_EQ(GpiPolyLine(bad, 1, &p), GPI_ERROR);
        EXPECT_EQ(GpiCharStringAt(bad, &p, 1, "x"), GPI_ERROR);
    }
    // The live handle still works after the refusals, so they came from the handles and not from
    // the arguments.
    EXPECT_TRUE(GpiMove(second, &p));
    destroy_ps(second);
}

} // namespace
} // namespace pm::gpi::testing

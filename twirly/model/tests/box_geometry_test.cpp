/*
 * Checks the box arithmetic in three ways. Tables of worked cases go through the array form of
 * computeBoxes and compare chosen boxes corner by corner. Separate tests hold the callback form to
 * the same numbers and check the capacity limit. Last, random sizes and divisors are tested for
 * properties instead of exact values: corners stay within the border, and no box reaches beyond
 * the one before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "twirly_model.h"

// Global, where argument-dependent lookup finds them for Point.
static bool operator==(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y;
}

// Lets a failed comparison print the point as coordinates; without it GoogleTest would show raw
// bytes.
static std::ostream& operator<<(std::ostream& os, const Point& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}

namespace {

// One row of the tables. The list of boxes may be sparse: the case with 50 boxes gives only 0, 1,
// 2 and 49, and the others are checked by their number alone.
struct Case {
    const char* name;
    std::int16_t cx, cy, n, divisor;
    FillRect fill;
    std::vector<std::pair<int, BoxCorners>> boxes; // box index, expected corners
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of the bytes of
// the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Offers room for MAX_BOXES and then shrinks the vector to the number stored, so its size is the
// count under test. The fill rectangle is checked here, which covers the cases without boxes too.
std::vector<BoxCorners> all_boxes(const Case& c) {
    std::vector<BoxCorners> boxes(MAX_BOXES);
    FillRect fill;
    const auto count = computeBoxes(c.cx, c.cy, c.n, c.divisor, fill, boxes.data(), MAX_BOXES);
    EXPECT_EQ(fill.lowerLeft, c.fill.lowerLeft);
    EXPECT_EQ(fill.upperRight, c.fill.upperRight);
    boxes.resize(count < 0 ? 0 : count);
    return boxes;
}

class Geometry : public testing::TestWithParam<Case> {};

TEST_P(Geometry, GivesTheExpectedBoxes) {
    const auto& c = GetParam();
    const auto boxes = all_boxes(c);
    // Stops the test on a wrong count, because the loop below indexes boxes without a check of its
    // own.
    ASSERT_EQ(static_cast<int>(boxes.size()), c.n < 0 ? 0 : c.n);
    for (const auto& [index, expected] : c.boxes) {
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(boxes[index].p[j], expected.p[j]) << "box " << index << " P" << j;
    }
}

// Box 2 of the first case follows from box 1: corner 0 goes from (0, 12) towards (25, 49), so x =
// (0 * 3 + 2 + 25) / 4 = 6 and y = (12 * 3 + 2 + 49) / 4 = 21.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Geometry,
    testing::Values(Case{"100_by_50_divisor_4",
                         100,
                         50,
                         5,
                         4,
                         {{0, 0}, {99, 49}},
                         {{0, {{{0, 0}, {0, 49}, {99, 49}, {99, 0}}}},
                          {1, {{{0, 12}, {25, 49}, {99, 37}, {74, 0}}}},
                          {2, {{{6, 21}, {44, 46}, {93, 28}, {56, 3}}}},
                          {3, {{{16, 27}, {56, 42}, {84, 22}, {44, 8}}}},
                          {4, {{{26, 31}, {63, 37}, {74, 19}, {37, 13}}}}}},
                    Case{"initial_state_640_by_480",
                         640,
                         480,
                         50,
                         20,
                         {{0, 0}, {639, 479}},
                         {{0, {{{0, 0}, {0, 479}, {639, 479}, {639, 0}}}},
                          {1, {{{0, 24}, {32, 479}, {639, 455}, {607, 0}}}},
                          {2, {{{2, 47}, {62, 478}, {637, 432}, {577, 1}}}},
                          {49, {{{330, 267}, {362, 235}, {312, 214}, {281, 247}}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The case names become part of the test names, so they must be unique within the suite and use
// only letters, digits and underscores. In divisor_2, corner 0 of box 1 has y = (0 * 1 + 1 + 4) /
// 2 = 2, the exact half 2 unchanged; box 2 has y = (2 + 1 + 4) / 2 = 3, where 2.5 was rounded up.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Geometry,
    testing::Values(
        // D = 1: each corner takes its successor's place.
        Case{"divisor_1",
             10,
             10,
             3,
             1,
             {{0, 0}, {9, 9}},
             {{0, {{{0, 0}, {0, 9}, {9, 9}, {9, 0}}}},
              {1, {{{0, 9}, {9, 9}, {9, 0}, {0, 0}}}},
              {2, {{{9, 9}, {9, 0}, {0, 0}, {0, 9}}}}}},
        // D = 2: half way, rounded up.
        Case{"divisor_2",
             7,
             5,
             3,
             2,
             {{0, 0}, {6, 4}},
             {{0, {{{0, 0}, {0, 4}, {6, 4}, {6, 0}}}},
              {1, {{{0, 2}, {3, 4}, {6, 2}, {3, 0}}}},
              {2, {{{2, 3}, {5, 3}, {5, 1}, {2, 1}}}}}},
        Case{"one_box", 7, 5, 1, 2, {{0, 0}, {6, 4}}, {{0, {{{0, 0}, {0, 4}, {6, 4}, {6, 0}}}}}},
        Case{"no_boxes", 7, 5, 0, 2, {{0, 0}, {6, 4}}, {}},
        Case{"negative_count", 7, 5, -3, 2, {{0, 0}, {6, 4}}, {}},
        // Before the first size message. The sums -10 and -9 truncate to 0; floor division
        // would give -1 and repeat box 0.
        Case{"zero_by_zero",
             0,
             0,
             3,
             20,
             {{0, 0}, {-1, -1}},
             {{0, {{{0, 0}, {0, -1}, {-1, -1}, {-1, 0}}}},
              {1, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
              {2, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}}}},
        Case{"100_by_0",
             100,
             0,
             3,
             4,
             {{0, 0}, {99, -1}},
             {{0, {{{0, 0}, {0, -1}, {99, -1}, {99, 0}}}},
              {1, {{{0, 0}, {25, 0}, {99, 0}, {74, 0}}}},
              {2, {{{6, 0}, {44, 0}, {93, 0}, {56, 0}}}}}},
        Case{"1_by_1",
             1,
             1,
             3,
             20,
             {{0, 0}, {0, 0}},
             {{0, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
              {1, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
              {2, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the callback gathers; last has a meaning only once count is above 0.
struct Collected {
    int count = 0;
    BoxCorners last;
};

// A plain function, since BoxSink is a function pointer and cannot carry captures; the collector
// arrives through context.
void collect(const BoxCorners& box, void* context) {
    auto* c = static_cast<Collected*>(context);
    ++c->count;
    c->last = box;
}

} // namespace

// The expected corners are those of box 49 in the 640 by 480 table case, which ties the callback
// form to the array form.
TEST(ComputeBoxes, OneAtATimeGivesTheSameBoxesAsAllAtOnce) {
    Collected collected;
    const FillRect fill = computeBoxes(640, 480, 50, 20, collect, &collected);
    EXPECT_EQ(collected.count, 50);
    EXPECT_EQ(fill.upperRight, (Point{639, 479}));
    EXPECT_EQ(collected.last.p[0], (Point{330, 267}));
    EXPECT_EQ(collected.last.p[3], (Point{281, 247}));

    // With a negative count the callback must not run at all.
    Collected none;
    computeBoxes(640, 480, -1, 20, collect, &none);
    EXPECT_EQ(none.count, 0);
}

// Five boxes are asked for and three fit. The last one stored must be box 2 of the series, the
// same as in the 100 by 50 table case.
TEST(ComputeBoxes, StoresNoMoreThanTheCapacity) {
    BoxCorners boxes[3];
    FillRect fill;
    EXPECT_EQ(computeBoxes(100, 50, 5, 4, fill, boxes, 3), 3);
    EXPECT_EQ(boxes[2].p[0], (Point{6, 21}));
}

namespace {

struct Extent {
    std::int32_t left, bottom, right, top;
};

// Looks at all four corners, because they turn from box to box and no corner stays the leftmost or
// the lowest.
Extent extent(const BoxCorners& b) {
    Extent e = {b.p[0].x, b.p[0].y, b.p[0].x, b.p[0].y};
    for (const Point& p : b.p) {
        e.left = std::min(e.left, p.x), e.right = std::max(e.right, p.x);
        e.bottom = std::min(e.bottom, p.y), e.top = std::max(e.top, p.y);
    }
    return e;
}

// Equal edges count as within; boxes that have shrunk to a point repeat and must pass.
bool within(const Extent& inner, const Extent& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
           inner.top <= outer.top;
}

} // namespace

// "Larger" is measured by the extent: a rounded mean of two corners stays between them, so
// each box lies within the extent of the one before. (The enclosed area is no measure: near a
// point, rounding can turn a flat box into a slightly fatter one.)
// Overflow in the arithmetic is caught by the sanitizer build; here the boxes stay inside the
// border and, for D >= 2, never grow.
TEST(ComputeBoxes, StaysInsideTheBorderAndNeverGrows) {
    // The fixed seed makes a failing trial repeat on the next run.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> size(0, 32767);
    std::uniform_int_distribution<int> divisor_of(1, 99);
    for (int trial = 0; trial < 2000; ++trial) {
        // The first four trials pair the extremes: 0 by 0, 32767 by 0, 0 by 32767 and 32767 by
        // 32767.
        const auto cx = static_cast<std::int16_t>(trial < 4 ? (trial & 1) * 32767 : size(random));
        const auto cy = static_cast<std::int16_t>(trial < 4 ? (trial >> 1) * 32767 : size(random));
        const auto d = static_cast<std::int16_t>(divisor_of(random));
        // A size of 0 puts the far border at -1, so the range is -1 to 0; a size of 100 gives 0 to
        // 99.
        const std::int32_t lo_x = cx == 0 ? -1 : 0, hi_x = cx == 0 ? 0 : cx - 1;
        const std::int32_t lo_y = cy == 0 ? -1 : 0, hi_y = cy == 0 ? 0 : cy - 1;
        BoxCorners boxes[MAX_BOXES];
        FillRect fill;
        const auto count = computeBoxes(cx, cy, MAX_BOXES, d, fill, boxes, MAX_BOXES);
        ASSERT_EQ(count, MAX_BOXES);
        for (int k = 0; k < count; ++k) {
            for (const Point& p : boxes[k].p) {
                ASSERT_TRUE(p.x >= lo_x && p.x <= hi_x && p.y >= lo_y && p.y <= hi_y)
                    << cx << " by " << cy << " D " << d << " box " << k << " " << p;
            }
            // Box 0 has no box before it. With D = 1 the corners only change places, which leaves
            // the extent as it was.
            if (d >= 2 && k > 0) {
                ASSERT_TRUE(within(extent(boxes[k]), extent(boxes[k - 1])))
                    << cx << " by " << cy << " D " << d << " box " << k;
            }
        }
    }
}

/*
 * Computes a series of four-cornered outlines in integer arithmetic, starting from the border of a
 * client area. Each box is derived from the one before, so box k cannot be had without the k boxes
 * ahead of it. Both forms of computeBoxes walk the same series; one hands each box to a callback,
 * the other stores it in the caller's array.
 */
#include <cassert>

#include "twirly_model.h"

BoxCorners borderCorners(std::int16_t cx, std::int16_t cy) {
    /* cx - 1 wraps in 16 bits before it widens: the platform's SHORT arithmetic. */
    const std::int32_t right = static_cast<std::int16_t>(cx - 1);
    const std::int32_t top = static_cast<std::int16_t>(cy - 1);
    BoxCorners box = {{{0, 0}, {0, top}, {right, top}, {right, 0}}};
    return box;
}

BoxCorners nextCorners(const BoxCorners& box, std::int16_t divisor) {
    assert(divisor >= 1 && "nextCorners: the increment divisor must be at least 1");
    const std::int32_t m = static_cast<std::int16_t>(divisor - 1);
    const std::int32_t h = static_cast<std::int16_t>(divisor / 2);
    const std::int32_t d = divisor;
    BoxCorners next = box;
    // Kept because the loop overwrites corner 0 first, while corner 3 still needs its old place.
    const Point q = box.p[0];
    for (int j = 0; j < 4; ++j) {
        const Point n = j < 3 ? next.p[j + 1] : q;
        /* C++ division truncates towards zero, as the geometry requires for negative sums. */
        next.p[j].x = (next.p[j].x * m + h + n.x) / d;
        // Adding h rounds to nearest: in 100 by 50 with divisor 4, corner 0 gets (0 * 3 + 2 + 49)
        // / 4 = 12.
        next.p[j].y = (next.p[j].y * m + h + n.y) / d;
    }
    return next;
}

FillRect computeBoxes(std::int16_t cx, std::int16_t cy, std::int16_t n, std::int16_t divisor,
                      BoxSink drawBox, void* context) {
    BoxCorners box = borderCorners(cx, cy);
    FillRect fill = {box.p[0], box.p[2]};
    for (std::int16_t k = 0; k < n; ++k) {
        if (k > 0)
            box = nextCorners(box, divisor);
        drawBox(box, context);
    }
    return fill;
}

std::int16_t computeBoxes(std::int16_t cx, std::int16_t cy, std::int16_t n, std::int16_t divisor,
                          FillRect& fill, BoxCorners* boxes, std::int16_t capacity) {
    BoxCorners box = borderCorners(cx, cy);
    fill.lowerLeft = box.p[0];
    fill.upperRight = box.p[2];
    const std::int16_t count = n < capacity ? n : capacity;
    for (std::int16_t k = 0; k < count; ++k) {
        if (k > 0)
            box = nextCorners(box, divisor);
        boxes[k] = box;
    }
    // A negative n passes through the minimum and skips the loop, so it becomes 0 here.
    return count < 0 ? 0 : count;
}

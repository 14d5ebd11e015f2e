/*
 * Fills rectangles and draws one-pixel-wide lines straight into the framebuffer in the current
 * colour. Both entry points take the drawable area first and return if it is empty. A rectangle is
 * turned into device pixels and then clipped; a line is clipped in window coordinates, by skipping
 * steps along its longer axis and by testing each pixel across it.
 */
#include "raster.h"

#include <algorithm>
#include <utility>

namespace pm::gpi {

namespace {

using i64 = std::int64_t;
using i128 = __int128;

// The window pixels of the drawable part, inclusive on both ends.
struct WindowRange {
    i64 x_lo, x_hi, y_lo, y_hi;
    bool empty() const { return x_lo > x_hi || y_lo > y_hi; }
};

// The y axis flips, so the area's lowest device row gives y_lo. A window at device y 3 with height
// 8 has bottom 11; an area of the same rows gives y_lo 11 - 11 = 0 and y_hi 11 - 3 - 1 = 7.
WindowRange window_range(const PresentationSpace& ps, const driver::Rect& area) {
    const i64 left = ps.window.x;
    const i64 bottom = i64{ps.window.y} + ps.window.height;
    return {area.x - left, i64{area.x} + area.width - 1 - left,
            bottom - (i64{area.y} + area.height), bottom - area.y - 1};
}

void fill_device(PresentationSpace& ps, const driver::Rect& area, i64 x0, i64 y0, i64 x1, i64 y1) {
    x0 = std::max<i64>(x0, area.x);
    y0 = std::max<i64>(y0, area.y);
    x1 = std::min<i64>(x1, i64{area.x} + area.width);
    y1 = std::min<i64>(y1, i64{area.y} + area.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    driver::Framebuffer& fb = *ps.framebuffer;
    for (i64 y = y0; y < y1; ++y) {
        std::uint32_t* row = fb.pixels.data() + static_cast<std::size_t>(y) * fb.width;
        std::fill(row + x0, row + x1, ps.rgb);
    }
}

// Minor-axis offset of step k on a line of `len` major steps and `rise` minor steps:
// k * rise / len rounded to nearest, a tie going towards the nearer end.
i64 minor_offset(i64 k, i64 len, i64 rise) {
    if (len == 0)
        return 0;
    // 128 bits, because k and rise can each come near 2^32 and the doubled product would overflow
    // 64.
    const i128 twice = i128{2} * k * rise;
    // The smaller bias rounds a tie down in the first half. With len 4 and rise 2, step 1 gives (4
    // + 3) / 8 = 0 and step 3 gives (12 + 4) / 8 = 2.
    const i128 bias = (2 * k > len) ? len : len - 1;
    return static_cast<i64>((twice + bias) / (i128{2} * len));
}

} // namespace

void fill_rect(PresentationSpace& ps, POINTL a, POINTL b) {
    const driver::Rect area = drawable(ps);
    if (area.empty())
        return;
    const DevicePoint top_left = to_device(ps, std::min(a.x, b.x), std::max(a.y, b.y));
    const DevicePoint bottom_right = to_device(ps, std::max(a.x, b.x), std::min(a.y, b.y));
    // The corners are inclusive but fill_device takes exclusive ends, hence the + 1.
    fill_device(ps, area, top_left.x, top_left.y, bottom_right.x + 1, bottom_right.y + 1);
}

void draw_line(PresentationSpace& ps, POINTL a, POINTL b) {
    const driver::Rect area = drawable(ps);
    if (area.empty())
        return;
    const WindowRange range = window_range(ps, area);

    i64 dx = i64{b.x} - a.x;
    i64 dy = i64{b.y} - a.y;
    const bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // Always walk the major axis upwards, so both directions give the same pixels.
    if (x_major ? dx < 0 : dy < 0) {
        std::swap(a, b);
        dx = -dx;
        dy = -dy;
    }
    const i64 major0 = x_major ? a.x : a.y;
    const i64 minor0 = x_major ? a.y : a.x;
    const i64 len = x_major ? dx : dy;
    const i64 minor_delta = x_major ? dy : dx;
    const i64 rise = minor_delta < 0 ? -minor_delta : minor_delta;
    const i64 step = minor_delta < 0 ? -1 : 1;
    const i64 major_lo = x_major ? range.x_lo : range.y_lo;
    const i64 major_hi = x_major ? range.x_hi : range.y_hi;
    const i64 minor_lo = x_major ? range.y_lo : range.x_lo;
    const i64 minor_hi = x_major ? range.y_hi : range.x_hi;

    // Starting at the first step inside the area keeps the loop no longer than the area's side,
    // however far away the ends lie.
    const i64 k_begin = std::max<i64>(0, major_lo - major0);
    const i64 k_end = std::min<i64>(len, major_hi - major0);
    if (k_begin > k_end)
        return;

    // Invariant: error == 2 * k * rise - (2 * m + 1) * len, with m the minor offset of step k.
    i64 m = minor_offset(k_begin, len, rise);
    i64 error = static_cast<i64>(i128{2} * k_begin * rise - (i128{2} * m + 1) * len);
    i64 minor = minor0 + step * m;
    driver::Framebuffer& fb = *ps.framebuffer;
    const i64 row = fb.width;
    const DevicePoint first =
        x_major ? to_device(ps, major0 + k_begin, minor) : to_device(ps, minor, major0 + k_begin);
    i64 index = first.y * row + first.x;
    const i64 major_stride = x_major ? 1 : -row;
    const i64 minor_stride = x_major ? -step * row : step;
    std::uint32_t* pixels = fb.pixels.data();
    for (i64 k = k_begin; k <= k_end; ++k) {
        if (minor >= minor_lo && minor <= minor_hi)
            pixels[index] = ps.rgb;
        index += major_stride;
        error += 2 * rise;
        // Settles step k + 1 by the same tie rule as minor_offset; one advance is enough, as rise
        // never exceeds len.
        if (error > 0 || (error == 0 && 2 * (k + 1) > len)) {
            minor += step;
            index += minor_stride;
            error -= 2 * len;
        }
    }
}

} // namespace pm::gpi

// Filling and line drawing in window pixels, clipped to the presentation space.
#pragma once

#include <cstdint>

#include "ps_state.h"

namespace pm::gpi {

// Fills the window pixels between the two corners, both included, in any order.
void fill_rect(PresentationSpace& ps, POINTL a, POINTL b);

// A straight line from a to b with both ends drawn: one pixel per step of the longer axis,
// the nearest to the exact line, a tie going to the nearer end. a to b and b to a give the
// same pixels, point-symmetric about the midpoint (but for a tie at the middle step itself).
void draw_line(PresentationSpace& ps, POINTL a, POINTL b);

// Blends `coverage` (0 to 255) of the current colour over one device pixel, which must lie
// within drawable(ps).
inline void blend_device_pixel(PresentationSpace& ps, int x, int y, std::uint8_t coverage) {
    std::uint32_t& dst = ps.framebuffer->at(x, y);
    if (coverage == 255) {
        dst = ps.rgb;
        return;
    }
    const std::uint32_t a = coverage;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t s = (ps.rgb >> shift) & 0xFF;
        const std::uint32_t d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    dst = out;
}

} // namespace pm::gpi

// The state behind a presentation space handle, and the one mapping from window pixels to
// device pixels that every drawing operation goes through.
#pragma once

#include <cstdint>

#include "driver/driver.h"
#include "pmgpi.h"
#include "scale.h"

namespace pm::gpi {

struct PresentationSpace {
    driver::Framebuffer* framebuffer = nullptr;
    driver::Rect window; // device pixels, top-left origin
    driver::Rect clip;   // device pixels, within the window and the framebuffer
    LONG colour = CLR_NEUTRAL;
    std::uint32_t rgb = 0;
    POINTL position{0, 0};
};

// Null for a handle that names no live presentation space.
PresentationSpace* find_ps(HPS hps);

// Device pixels of the block that window pixel (x, y) covers: columns [x, x + scale),
// rows [y, y + scale), top-left origin. 64-bit so that no window coordinate overflows.
struct DevicePoint {
    std::int64_t x, y;
};
inline DevicePoint to_device(const PresentationSpace& ps, std::int64_t x, std::int64_t y) {
    const std::int64_t bottom = std::int64_t{ps.window.y} + ps.window.height;
    return {std::int64_t{ps.window.x} + x * scale, bottom - (y + 1) * scale};
}

// The drawable part of the presentation space now: its clip, cut down to the framebuffer in
// case the framebuffer shrank after the presentation space was made.
driver::Rect drawable(const PresentationSpace& ps);

} // namespace pm::gpi

// The state behind a presentation space handle.
#pragma once

#include <cstdint>

#include "device_mapping.h"
#include "driver/driver.h"
#include "pmgpi.h"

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

// The device pixel that window pixel (x, y) of the presentation space covers.
inline DevicePoint to_device(const PresentationSpace& ps, std::int64_t x, std::int64_t y) {
    return to_device_point(ps.window, x, y);
}

// The drawable part of the presentation space now: its clip, cut down to the framebuffer in
// case the framebuffer shrank after the presentation space was made.
driver::Rect drawable(const PresentationSpace& ps);

} // namespace pm::gpi

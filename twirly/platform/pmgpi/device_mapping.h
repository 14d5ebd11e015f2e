// Window coordinates (origin at the lower-left corner, y upwards) against device pixels
// (origin at the top-left corner of an area: a surface, a window in it, the screen; y
// downwards). One window pixel is one device pixel at every density: the density sizes the
// font, the controls and new windows, never this mapping, so nothing is drawn in blocks.
#pragma once

#include <cstdint>

#include "driver/driver.h"
#include "pmgpi.h"

namespace pm {

// The device pixel a window pixel covers. 64-bit so that no window coordinate overflows.
struct DevicePoint {
    std::int64_t x, y;
};

// Window pixel (x, y) of a window that stands at `window` in device pixels.
inline DevicePoint to_device_point(const driver::Rect& window, std::int64_t x, std::int64_t y) {
    return {std::int64_t{window.x} + x, std::int64_t{window.y} + window.height - 1 - y};
}

// The window pixel under a device pixel; left of or below the window it is negative.
inline POINTL to_window_point(const driver::Rect& window, int device_x, int device_y) {
    return POINTL{device_x - window.x, window.y + window.height - 1 - device_y};
}

// A rectangle of window coordinates (right and top exclusive) in an area `area_height`
// device pixels high, as device pixels from the area's top-left corner.
inline driver::Rect to_device_rect(const RECTL& r, int area_height) {
    return driver::Rect{static_cast<int>(r.xLeft), area_height - static_cast<int>(r.yTop),
                        static_cast<int>(r.xRight - r.xLeft), static_cast<int>(r.yTop - r.yBottom)};
}

inline RECTL to_window_rect(const driver::Rect& r, int area_height) {
    return RECTL{r.x, area_height - r.y - r.height, r.x + r.width, area_height - r.y};
}

} // namespace pm

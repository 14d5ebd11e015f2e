// The icon a task switcher reads from a host window: its _NET_WM_ICON property; kept apart
// from the tests because Xlib's macros clash with GoogleTest's names.
#pragma once

#include <cstdint>
#include <vector>

namespace pm::driver::testing {

// _NET_WM_ICON of the SDL window titled `title` as 32-bit values (width, height, then the
// pixels as 0xAARRGGBB); empty when there is no such window or it has no icon.
std::vector<std::uint32_t> x11_window_icon(const char* title);

} // namespace pm::driver::testing

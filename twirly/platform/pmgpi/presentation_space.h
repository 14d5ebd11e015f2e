// How the window manager makes presentation spaces: a window's place in its surface's
// framebuffer and the part of it that may be drawn. The Gpi* operations of pmgpi.h work on
// the handles made here.
#pragma once

#include <cstdint>

#include "driver/driver.h"
#include "pmgpi.h"

namespace pm::gpi {

// window: the window's rectangle in the framebuffer (device pixels, top-left origin).
// clip: the part that may be drawn, in the same coordinates (already within the window and
// the framebuffer). The presentation space maps a point (x, y) of the window, origin at the
// window's lower-left corner, y upwards, to the window's device pixels (device_mapping.h).
HPS create_ps(driver::Framebuffer& framebuffer, const driver::Rect& window,
              const driver::Rect& clip);
void destroy_ps(HPS hps);

// The shade of a default colour table index as 0x00RRGGBB; unknown indices give black.
std::uint32_t rgb_of(LONG color_index);

} // namespace pm::gpi

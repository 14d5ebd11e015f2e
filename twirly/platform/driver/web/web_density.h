// The density the browser page's interface is laid out at. Kept apart from the browser glue
// so that it can be tested natively against the program's own layout.
#pragma once

namespace pm::driver::web {

// A finger's target, in CSS pixels: the height every menu item and push button has at least
// where the pointer is coarse.
inline constexpr int finger_target_css = 24;

// 96 dpi per device pixel ratio; where the pointer is coarse (a finger on a touch screen) the
// same layout grown by two fifths, which brings the program's smallest targets (its pull-down
// items, 18 CSS pixels at 96) to a finger's. The picture stays one framebuffer pixel per
// device pixel: only the density grows, so it stays as crisp.
int page_density(double device_pixel_ratio, bool coarse_pointer);

} // namespace pm::driver::web

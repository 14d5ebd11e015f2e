// Writes the X resource database of the test's display, as xrdb does; kept apart from the
// tests because Xlib's macros clash with GoogleTest's names.
#pragma once

namespace pm::driver::testing {

// The RESOURCE_MANAGER property of the root window becomes `text`; with null it is removed.
// False when the display cannot be opened.
bool set_x11_resources(const char* text);

} // namespace pm::driver::testing

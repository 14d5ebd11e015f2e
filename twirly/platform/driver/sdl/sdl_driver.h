// The SDL2 display driver: each surface a real window on an X11 display.
//
// What the window manager can rely on, beyond driver.h:
// - Surfaces start hidden; a frame has the host's title bar and close button, a dialog and a
//   pull-down have no decoration and stand exactly at the rectangle asked for (a host window
//   manager may still move a frame).
// - Pointer events: without a capture, each belongs to the surface under the pointer; while a
//   button is held the drag and the release stay with the surface that had the press, at
//   their true positions, possibly outside it. With capture_pointer(true) every pointer event
//   belongs to the surface that has the host's keyboard focus (the last set_focus), in its
//   coordinates, wherever the pointer is, over other surfaces or none.
// - Keys and text come for the surface with the host's focus, or no_surface; route them by
//   your own focus. Text typed together with Ctrl or Alt is left out, unless the modifier
//   changed the character (AltGr).
// - Showing a pull-down leaves the host's keyboard focus where it was; hiding or destroying
//   the surface that has it gives it back to the last set_focus, or else to the owner.
// - quit comes when the process is asked to end (SIGINT, SIGTERM).
#pragma once

#include "driver/driver.h"

#include <memory>
#include <string>

namespace pm::driver {

// Connects to the X11 display; never to an off-screen video driver. On failure returns null and
// says why in `error`. One SDL driver at a time.
std::unique_ptr<Driver> make_sdl_driver(std::string& error);

} // namespace pm::driver

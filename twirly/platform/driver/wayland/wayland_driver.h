// Our own Wayland display driver: each surface a wl_surface with wl_shm buffers; frames,
// dialogs and message boxes are xdg_toplevel windows, pull-downs xdg_popup windows.
//
// What the window manager can rely on, beyond driver.h:
// - Wayland tells no client where its windows stand. Each surface keeps the screen rectangle
//   the window manager gave it; a pull-down's is its owner's plus where the compositor put
//   it, so that positions in different surfaces stay comparable. The screen is the first
//   output's size.
// - A surface appears once it is shown and the compositor has configured it; what was
//   presented before appears with it. A frame takes the size the compositor asks for
//   (resized); dialogs keep their own.
// - Pointer events belong to the surface under the pointer, in its coordinates; while a
//   button is held they stay with the surface that had the press. capture_pointer changes
//   nothing: the window manager translates between surfaces itself.
// - Keys and text come for the surface with the compositor's keyboard focus; route them by
//   your own focus. Repeats follow the seat's repeat rate and delay. Text typed with Ctrl or
//   Alt is left out unless the modifier changed the character.
// - A pull-down grabs the seat with the input that opened it; when the compositor takes it
//   away (a click elsewhere) popup_dismissed comes for it.
// - close_request comes for a frame, dialog or message box the compositor asks to close.
// - The density is one for all surfaces: that of the window of ours whose outputs changed
//   last (the largest scale of the outputs it is on), or the compositor's fractional scale
//   for it where offered; before any window is on an output, the first output's. Each change
//   comes as a density event for that window; a frame the compositor sized then comes resized
//   to the same size in its units. A picture painted at another density is never shown: the
//   surface waits for the next present.
// - quit comes at SIGINT or SIGTERM. display_lost comes when the connection breaks or the
//   compositor reports a protocol error.
#pragma once

#include "driver/driver.h"

#include <memory>
#include <string>

namespace pm::driver {

// Connects to the compositor WAYLAND_DISPLAY names (wayland-0 when unset); when it cannot be
// opened returns null and says why in `error`. One lost once open (during the rest of
// start-up too) gives a driver whose first event is display_lost.
std::unique_ptr<Driver> make_wayland_driver(std::string& error);

} // namespace pm::driver

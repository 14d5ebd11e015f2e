// Our own X11 display driver, on xcb: each surface an X window of the root's visual, its
// pictures through MIT-SHM or PutImage, the keyboard through xkbcommon-x11.
//
// What the window manager can rely on, beyond driver.h:
// - Frames are ordinary top-level windows that a host window manager places and decorates;
//   dialogs and message boxes are transient for their owner, of type dialog (modal), placed
//   by the program, undecorated by the host; pull-downs are override-redirect windows of type
//   drop-down menu. Without a window manager every window stands where it was asked to.
// - Pointer events belong to the window under the pointer, in its coordinates; while a
//   button is held they stay with the window that had the press. capture_pointer(true) grabs
//   the pointer (and, while a pull-down is shown, the keyboard) for the window with the
//   focus: every pointer event then comes for it, in its coordinates, wherever it happens.
// - Keys come for the window with the X focus; route them by your own. A held key repeats as
//   the server repeats it (XKB's detectable auto-repeat: presses without releases).
// - set_focus activates the window through the window manager where one runs, else gives
//   it the X focus itself.
// - deactivated comes when the X focus leaves for a window not ours, activated when it
//   comes back.
// - quit comes at SIGINT or SIGTERM. display_lost comes when the connection breaks or a
//   window of ours is destroyed by another client.
#pragma once

#include "driver/driver.h"

#include <memory>
#include <string>

namespace pm::driver {

// Connects to the X display DISPLAY names; when it cannot be opened returns null and says why
// in `error`. One lost once open (during the rest of start-up too) gives a driver whose first
// event is display_lost.
std::unique_ptr<Driver> make_x11_driver(std::string& error);

} // namespace pm::driver

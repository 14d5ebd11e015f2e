// Our own Win32 display driver: each surface a window of its own, its pictures by
// SetDIBitsToDevice from the framebuffer, the keyboard from the window messages.
//
// What the window manager can rely on, beyond driver.h:
// - Frames are overlapped windows that Windows decorates (title bar, border, close button);
//   the surface is their client area. Dialogs and message boxes are undecorated pop-ups owned
//   by their owner's window, placed by the program; pull-downs are tool windows that never take
//   the activation.
// - Pointer events belong to the window under the pointer, in its coordinates; while a
//   button is held they stay with the window that had the press. capture_pointer(true)
//   captures the pointer for the window with the focus: every pointer event then comes for
//   it, in its coordinates, wherever it happens.
// - Keys come for the active window; route them by your own. A held key repeats as Windows
//   repeats it.
// - deactivated comes when another program is activated, activated when one of ours is again.
// - The process is per-monitor DPI aware where Windows offers it: each surface has the
//   density of its monitor, and a move to a monitor of another density comes as a `density`
//   event (with the size Windows suggests for a frame as its own `resized`).
// - Watches: timers only; descriptors are a POSIX notion, and none is polled here.
// - quit comes when the session ends. display_lost comes when a window of ours is destroyed
//   behind the program's back.
#pragma once

#include "driver/driver.h"

#include <memory>
#include <string>

namespace pm::driver {

// Opens the driver on the desktop of the process; returns null and says why in `error` when
// it cannot (a second driver, no window class).
std::unique_ptr<Driver> make_win32_driver(std::string& error);

} // namespace pm::driver

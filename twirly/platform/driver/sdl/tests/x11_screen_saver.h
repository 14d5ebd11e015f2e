// The test display's screen saver, through the X server's screen saver extension; kept apart
// from the tests because Xlib's macros clash with GoogleTest's names.
#pragma once

namespace pm::driver::testing {

// The saver starts after a second without input from now on (the server's idle time counts
// from the last input, so on an untouched display it may start at once). False when the
// display cannot be opened or has no screen saver extension.
bool start_screen_saver_soon();
// Whether the saver is on now.
bool screen_saver_on();
// The server's own settings again, and the saver off.
void reset_screen_saver();

} // namespace pm::driver::testing

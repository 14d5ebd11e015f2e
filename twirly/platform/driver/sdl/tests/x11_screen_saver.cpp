/*
 * Controls and queries the X server's screen saver over one shared connection, opened at first use
 * and never closed. Call start_screen_saver_soon first and go on to screen_saver_on only if it
 * returned true, as the query does not check the connection itself.
 */
#include "x11_screen_saver.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace pm::driver::testing {

namespace {

// One connection for the whole test program: the settings belong to the server.
Display* display() {
    static Display* const connection = XOpenDisplay(nullptr);
    return connection;
}

} // namespace

bool start_screen_saver_soon() {
    int event_base = 0, error_base = 0;
    if (!display() || !XScreenSaverQueryExtension(display(), &event_base, &error_base))
        return false;
    // A timeout of one second, and an interval of 0 for no periodic change.
    XSetScreenSaver(display(), 1, 0, DefaultBlanking, DefaultExposures);
    XFlush(display());
    return true;
}

bool screen_saver_on() {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    const bool on = info && XScreenSaverQueryInfo(display(), DefaultRootWindow(display()), info) &&
                    info->state == ScreenSaverOn;
    XFree(info);
    return on;
}

void reset_screen_saver() {
    if (!display())
        return;
    // For timeout and interval, -1 restores the server's defaults.
    XSetScreenSaver(display(), -1, -1, DefaultBlanking, DefaultExposures);
    XForceScreenSaver(display(), ScreenSaverReset);
    XSync(display(), False);
}

} // namespace pm::driver::testing

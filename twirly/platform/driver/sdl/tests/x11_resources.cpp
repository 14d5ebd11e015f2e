/*
 * Replaces or removes the root window's resource property over a connection opened and closed
 * within the one call.
 */
#include "x11_resources.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace pm::driver::testing {

bool set_x11_resources(const char* text) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const Window root = DefaultRootWindow(display);
    if (text)
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text),
                        static_cast<int>(std::strlen(text)));
    else
        XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    // Closing also sends the queued request, so no separate flush is needed before returning.
    XCloseDisplay(display);
    return true;
}

} // namespace pm::driver::testing

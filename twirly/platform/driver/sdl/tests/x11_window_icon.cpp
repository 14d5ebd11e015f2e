/*
 * Finds an SDL window by its title, takes the X display and window behind it, and reads the icon
 * property from there. The connection is SDL's own, so it is used but never closed here, and SDL
 * must be running with the window already made.
 */
#include "x11_window_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace pm::driver::testing {

namespace {

bool host_window(const char* title, Display*& display, Window& window) {
    // SDL numbers its windows from 1; a test makes a handful.
    for (Uint32 id = 1; id < 100; ++id) {
        SDL_Window* sdl_window = SDL_GetWindowFromID(id);
        if (!sdl_window || std::strcmp(title, SDL_GetWindowTitle(sdl_window)) != 0)
            continue;
        SDL_SysWMinfo info;
        // SDL checks this version before filling the structure, so it must be set first.
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(sdl_window, &info) || info.subsystem != SDL_SYSWM_X11)
            return false;
        display = info.info.x11.display;
        window = info.info.x11.window;
        return true;
    }
    return false;
}

} // namespace

std::vector<std::uint32_t> x11_window_icon(const char* title) {
    Display* display = nullptr;
    Window window = 0;
    if (!host_window(title, display, window))
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    // Reads at most 65536 values; a 16 by 16 icon needs 2 + 256 = 258.
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success)
        return {};
    std::vector<std::uint32_t> values;
    // Format 32 comes as longs, whatever their width.
    if (type == XA_CARDINAL && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.push_back(static_cast<std::uint32_t>(longs[i]));
    }
    // A window without the property still reports Success, but with type None, so the values stay
    // empty.
    if (data)
        XFree(data);
    return values;
}

} // namespace pm::driver::testing

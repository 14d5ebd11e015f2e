/*
 * Supplies the two serial numbers a caller compares to tell an old expose from a new one.
 */
#include "driver/sdl/x11_exposes.h"

namespace pm::driver::sdl {

// Meant to be read just before a picture is put: if it gives 500, an expose with serial 499 or
// lower was made before the server handled that picture.
unsigned long x11_next_request(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return XNextRequest(info.info.x11.display);
#else
    (void)window;
#endif
    return 0;
}

std::optional<X11Expose> x11_expose(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& event = message->msg.x11.event;
    if (event.type != Expose)
        return std::nullopt;
    return X11Expose{.xwindow = event.xexpose.window, .serial = event.xexpose.serial};
#else
    (void)message;
    return std::nullopt;
#endif
}

} // namespace pm::driver::sdl

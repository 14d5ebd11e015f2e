#include "driver/sdl/x11_errors.h"

#include <SDL_config.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace pm::driver::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

XErrorHandler g_previous = nullptr;

int ignore_stale_send_event(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return g_previous ? g_previous(display, error) : 0;
}

} // namespace
#endif

StaleWindowErrors::StaleWindowErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    g_previous = XSetErrorHandler(ignore_stale_send_event);
    m_installed = true;
#endif
}

StaleWindowErrors::~StaleWindowErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (m_installed)
        XSetErrorHandler(g_previous);
#endif
}

} // namespace pm::driver::sdl

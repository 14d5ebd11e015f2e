/*
 * Saves a window's X event mask, selects it again without enter and leave events, and restores it
 * later; a set m_window marks a mask still to be given back.
 */
#include "driver/sdl/crossing_mute.h"

#include <SDL_syswm.h>

namespace pm::driver::sdl {

void CrossingMute::mute(SDL_Window* window) {
    // Restores an earlier window first, before its saved mask is overwritten below.
    unmute();
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in and fails without it.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return;
    m_window = window;
    m_display = info.info.x11.display;
    m_xwindow = info.info.x11.window;
    m_mask = attributes.your_event_mask;
    XSelectInput(info.info.x11.display, info.info.x11.window,
                 m_mask & ~(EnterWindowMask | LeaveWindowMask));
#else
    (void)window;
#endif
}

void CrossingMute::unmute() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (m_window)
        XSelectInput(static_cast<Display*>(m_display), m_xwindow, m_mask);
#endif
    m_window = nullptr;
}

void CrossingMute::forget(SDL_Window* window) {
    if (window == m_window)
        m_window = nullptr;
}

} // namespace pm::driver::sdl

/*
 * Takes button, motion and focus facts straight from the X events inside SDL_SYSWMEVENT, a type
 * SDL leaves off by default, so read_x11_events() has to run before the readers see anything. The
 * readers name windows by X id, and x11_window() gives the id to match for an SDL window.
 * CrossingMute stands apart: it edits a window's event mask on the server and puts it back later.
 */
#include "driver/sdl/x11_pointer.h"

#include <cstring>

namespace pm::driver::sdl {

bool read_x11_events() {
#if defined(SDL_VIDEO_DRIVER_X11)
    // The driver name is null until SDL's video part is started; the answer is then false and
    // nothing is enabled.
    const char* video = SDL_GetCurrentVideoDriver();
    if (video && std::strcmp(video, "x11") == 0) {
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return true;
    }
#endif
    return false;
}

unsigned long x11_window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout the caller was built with, and refuses the query
    // when it is not filled in.
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.window;
#else
    (void)window;
#endif
    return 0;
}

std::optional<X11Button> x11_button(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& event = message->msg.x11.event;
    if (event.type != ButtonPress && event.type != ButtonRelease)
        return std::nullopt;
    return X11Button{
        .xwindow = event.xbutton.window,
        .x = event.xbutton.x,
        .y = event.xbutton.y,
        .button = static_cast<int>(event.xbutton.button),
        .pressed = event.type == ButtonPress,
    };
#else
    (void)message;
    return std::nullopt;
#endif
}

bool x11_focus_left_program(const SDL_SysWMmsg* message,
                            const std::function<bool(unsigned long xwindow)>& ours) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& event = message->msg.x11.event;
    // Grabs (a global hot key) and moves inside the window say nothing of the program.
    if (event.type != FocusOut || event.xfocus.mode != NotifyNormal ||
        event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer ||
        !ours(event.xfocus.window))
        return false;
    // Where the focus is now, not where this event says it went: by the time the event is
    // read the program may have taken it back.
    ::Window focus = None;
    int revert_to = 0;
    // This waits for the server's answer. The focus may come back as None or PointerRoot, which
    // are no windows, so `ours` must answer false for them too.
    XGetInputFocus(event.xfocus.display, &focus, &revert_to);
    return !ours(focus);
#else
    (void)message;
    (void)ours;
    return false;
#endif
}

std::optional<X11Motion> x11_motion(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& event = message->msg.x11.event;
    if (event.type != MotionNotify)
        return std::nullopt;
    return X11Motion{.xwindow = event.xmotion.window, .x = event.xmotion.x, .y = event.xmotion.y};
#else
    (void)message;
    return std::nullopt;
#endif
}

void CrossingMute::mute(SDL_Window* window) {
    // Gives an earlier window its mask back. It also matters when the same window is muted twice:
    // otherwise the mask read below would be the reduced one, and the crossings would never
    // return.
    unmute();
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return;
    m_window = window;
    m_display = info.info.x11.display;
    m_xwindow = info.info.x11.window;
    // XSelectInput replaces this client's whole selection, so the new mask is built from the
    // present one, and that one is kept for unmute().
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
    // m_window alone says whether a mute is in force; with it cleared, a second call or the
    // destructor sends nothing.
    m_window = nullptr;
}

// Without this, unmute() would select input on a destroyed window and draw a BadWindow error.
// Forgetting a different window leaves the mute in place.
void CrossingMute::forget(SDL_Window* window) {
    if (window == m_window)
        m_window = nullptr;
}

} // namespace pm::driver::sdl

#include "driver/sdl/x11_errors.h"

#include <SDL_config.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace pm::driver::sdl {

namespace {

std::string g_lost;
int g_pumping = 0;

#if defined(SDL_VIDEO_DRIVER_X11)
XErrorHandler g_previous = nullptr;
XIOErrorHandler g_previous_io = nullptr;
std::vector<Display*> g_watched_displays;
std::vector<::Window> g_watched_windows;

bool watched(::Window window) {
    return std::find(g_watched_windows.begin(), g_watched_windows.end(), window) !=
           g_watched_windows.end();
}

void lose(std::string why) {
    if (g_lost.empty())
        g_lost = std::move(why);
}

int ignore_stale_send_event(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    // Requests SDL still makes for a window another client destroyed.
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        watched(error->resourceid)) {
        lose("a window of the program was destroyed by another program");
        return 0;
    }
    return g_previous ? g_previous(display, error) : 0;
}

int note_broken_connection(Display* display) {
    lose("the connection to X display \"" + std::string(DisplayString(display)) + "\" broke");
    return 0;
}

// Returning instead of exiting leaves the display marked as broken: Xlib makes no further
// request on it and answers every call at once. That brings the loss back to the window
// manager only from SDL's event pump, which then returns. Anywhere else SDL may go on waiting
// for a notice from the server that never comes (a window shown, hidden or destroyed waits
// for its map or unmap), spinning for ever, or the program may be taking its windows down
// already, past the point where it reads events: there the process ends at once, with the
// line its start-up code writes for a lost display.
void keep_running(Display*, void*) {
    if (g_pumping > 0)
        return;
    std::fprintf(stderr, "%s: lost the display: %s\n", program_invocation_short_name,
                 g_lost.c_str());
    std::_Exit(1);
}

bool x11_info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
#endif

} // namespace

StaleWindowErrors::StaleWindowErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    g_previous = XSetErrorHandler(ignore_stale_send_event);
    g_previous_io = XSetIOErrorHandler(note_broken_connection);
    m_installed = true;
#endif
}

StaleWindowErrors::~StaleWindowErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (m_installed) {
        XSetErrorHandler(g_previous);
        XSetIOErrorHandler(g_previous_io);
    }
#endif
}

void watch_window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!x11_info(window, info))
        return;
    Display* display = info.info.x11.display;
    if (std::find(g_watched_displays.begin(), g_watched_displays.end(), display) ==
        g_watched_displays.end()) {
        XSetIOErrorExitHandler(display, keep_running, nullptr);
        g_watched_displays.push_back(display);
    }
    g_watched_windows.push_back(info.info.x11.window);
#else
    (void)window;
#endif
}

void forget_window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (x11_info(window, info))
        std::erase(g_watched_windows, info.info.x11.window);
#else
    (void)window;
#endif
}

void note_destroyed(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message && message->subsystem == SDL_SYSWM_X11 &&
        message->msg.x11.event.type == DestroyNotify &&
        watched(message->msg.x11.event.xdestroywindow.window))
        lose("a window of the program was destroyed by another program");
#else
    (void)message;
#endif
}

PumpingEvents::PumpingEvents() {
    ++g_pumping;
}

PumpingEvents::~PumpingEvents() {
    --g_pumping;
}

const std::string& display_lost() {
    return g_lost;
}

int x11_connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (x11_info(window, info))
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

} // namespace pm::driver::sdl

#include "driver/sdl/x11_density.h"

#include <SDL_syswm.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "driver/driver.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#endif

namespace pm::driver::sdl {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Beyond this the value is a mistake, not a screen.
constexpr double largest_dpi = 4800;

#if defined(SDL_VIDEO_DRIVER_X11)
int read_density(Display* display) {
    const Window root = RootWindow(display, DefaultScreen(display));
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // The whole property, however long: a length in 32-bit units beyond any database.
    const int status = XGetWindowProperty(display, root, XA_RESOURCE_MANAGER, 0, 0x7FFFFFFF, False,
                                          XA_STRING, &type, &format, &items, &left, &data);
    int dpi = plain_dpi;
    if (status == Success && data != nullptr && type == XA_STRING && format == 8) {
        const std::string_view text(reinterpret_cast<const char*>(data), items);
        dpi = xft_dpi_of(text).value_or(plain_dpi);
    }
    if (data != nullptr)
        XFree(data);
    return dpi;
}
#endif

} // namespace

std::optional<int> xft_dpi_of(std::string_view resources) {
    std::optional<int> dpi;
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi")
            continue;
        const std::string value(trimmed(line.substr(colon + 1)));
        char* rest = nullptr;
        const double number = std::strtod(value.c_str(), &rest);
        // A later line takes the place of an earlier one, a malformed one included.
        dpi.reset();
        if (!value.empty() && rest && *rest == '\0' && number >= 0.5 && number <= largest_dpi)
            dpi = static_cast<int>(std::lround(number));
    }
    return dpi;
}

int read_x11_density_at_start() {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Through xcb rather than Xlib: an Xlib display costs three times as long to open, for
    // its extension queries and its own start-up, and nothing here needs them.
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    int dpi = plain_dpi;
    if (!xcb_connection_has_error(connection)) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screen_number && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem > 0) {
            // The whole property, however long: a length in 32-bit units beyond any database.
            const xcb_get_property_cookie_t cookie =
                xcb_get_property(connection, 0, screens.data->root, XCB_ATOM_RESOURCE_MANAGER,
                                 XCB_ATOM_STRING, 0, 0x7FFFFFFF);
            if (xcb_get_property_reply_t* reply =
                    xcb_get_property_reply(connection, cookie, nullptr)) {
                if (reply->type == XCB_ATOM_STRING && reply->format == 8) {
                    const std::string_view text(
                        static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
                    dpi = xft_dpi_of(text).value_or(plain_dpi);
                }
                std::free(reply);
            }
        }
    }
    xcb_disconnect(connection);
    return dpi;
#else
    return plain_dpi;
#endif
}

void watch_x11_density(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const Window root = RootWindow(display, DefaultScreen(display));
    // Added to what this connection already asks of the root window, never in its place.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, root, &attributes))
        XSelectInput(display, root, attributes.your_event_mask | PropertyChangeMask);
#else
    (void)window;
#endif
}

std::optional<int> x11_density_change(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& event = message->msg.x11.event;
    if (event.type != PropertyNotify || event.xproperty.atom != XA_RESOURCE_MANAGER)
        return std::nullopt;
    Display* display = event.xproperty.display;
    if (event.xproperty.window != RootWindow(display, DefaultScreen(display)))
        return std::nullopt;
    return read_density(display);
#else
    (void)message;
    return std::nullopt;
#endif
}

} // namespace pm::driver::sdl

// What a test under a window manager needs from the display that xprop, xdotool and wmctrl do
// not give: waiting for the window manager, pinging a client as the window manager does, and
// another program's window that takes the keyboard.
//
//   x11_wm_tool ready           waits until a window manager owns WM_S0, names its check
//                               window on the root (_NET_SUPPORTING_WM_CHECK) and puts a new
//                               window into a frame; prints its name
//   x11_wm_tool ping WINDOW     sends WINDOW the window manager's _NET_WM_PING and waits for
//                               the answer on the root window; prints "pong WINDOW MS"
//   x11_wm_tool window          maps a small window named "other-program", prints its id once
//                               mapped and keeps it until ended
//
// Every wait gives up after ten seconds, saying what it waited for, with status 1.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(10);

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

int fail(const std::string& what) {
    std::fprintf(stderr, "x11_wm_tool: %s\n", what.c_str());
    return 1;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window a WINDOW-typed property of `window` names, or none.
xcb_window_t window_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

std::string text_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (!reply)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       xcb_get_property_value_length(reply.get()));
}

// The next event, or null once `deadline` has passed or the connection is gone.
std::unique_ptr<xcb_generic_event_t, Free> next_event(xcb_connection_t* c,
                                                      Clock::time_point deadline) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(c))
            return std::unique_ptr<xcb_generic_event_t, Free>(event);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c))
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

// openbox names its check window before it handles the windows that ask to be shown: one
// asking in between stays unmapped for good. A probe window asks to be shown until the window
// manager has put it into a frame, then is destroyed.
bool manages_windows(xcb_connection_t* c, xcb_window_t root, Clock::time_point deadline) {
    const xcb_window_t probe = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &mask);
    const std::string_view title = "window-manager-probe";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        title.size(), title.data());
    // A map asked for too early is lost: asked again until one is taken.
    bool framed = false;
    while (!framed && Clock::now() < deadline) {
        xcb_map_window(c, probe);
        xcb_flush(c);
        const auto retry = std::min(deadline, Clock::now() + std::chrono::milliseconds(100));
        while (!framed) {
            auto event = next_event(c, retry);
            if (!event)
                break;
            if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY)
                framed =
                    reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get())->parent !=
                    root;
        }
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return framed;
}

int wait_for_window_manager(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t selection = atom(c, "WM_S0");
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
        const xcb_window_t checked = window_property(c, root, check);
        // The check window names itself once the window manager has finished setting it up.
        if (owner && owner->owner != XCB_WINDOW_NONE && checked != XCB_WINDOW_NONE &&
            window_property(c, checked, check) == checked) {
            if (!manages_windows(c, root, deadline))
                return fail("the window manager set itself up but took no new window into a "
                            "frame of its own");
            std::printf("%s\n", text_property(c, checked, name).c_str());
            return 0;
        }
        usleep(10000);
    }
    return fail("no window manager took WM_S0 and set _NET_SUPPORTING_WM_CHECK");
}

int ping(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t net_wm_ping = atom(c, "_NET_WM_PING");
    // The answer comes to the root with SubstructureNotify|SubstructureRedirect; the window
    // manager holds the redirect, so this client listens with the other one.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    // A time stamp of our own tells our ping's answer from the window manager's pings.
    const std::uint32_t stamp = 0x7a5e0000u | (static_cast<std::uint32_t>(getpid()) & 0xffffu);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = net_wm_ping;
    message.data.data32[1] = stamp;
    message.data.data32[2] = window;
    const auto sent = Clock::now();
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    const auto deadline = sent + patience;
    while (auto event = next_event(c, deadline)) {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            continue;
        const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (answer->type == protocols && answer->data.data32[0] == net_wm_ping &&
            answer->data.data32[1] == stamp && answer->data.data32[2] == window) {
            if (answer->window != root)
                return fail("the ping's answer names window " + std::to_string(answer->window) +
                            ", not the root");
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
            std::printf("pong 0x%x %lld\n", window, static_cast<long long>(ms.count()));
            return 0;
        }
    }
    return fail("no answer to _NET_WM_PING from window " + std::to_string(window));
}

int other_window(xcb_connection_t* c, const xcb_screen_t* screen) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 60, 60, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const std::string_view name = "other-program";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        name.size(), name.data());
    xcb_map_window(c, window);
    xcb_flush(c);
    const auto deadline = Clock::now() + patience;
    for (;;) {
        auto event = next_event(c, deadline);
        if (!event)
            return fail("the other program's window was not mapped");
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
            break;
    }
    std::printf("0x%x\n", window);
    std::fflush(stdout);
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!xcb_connection_has_error(c)) {
        poll(&fd, 1, -1);
        while (auto event = std::unique_ptr<xcb_generic_event_t, Free>(xcb_poll_for_event(c))) {
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return fail("cannot open the display");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    int status = 2;
    if (command == "ready" && argc == 2)
        status = wait_for_window_manager(c, screen->root);
    else if (command == "ping" && argc == 3)
        status = ping(c, screen->root, std::strtoul(argv[2], nullptr, 0));
    else if (command == "window" && argc == 2)
        status = other_window(c, screen);
    else
        std::fprintf(stderr, "usage: x11_wm_tool ready | ping WINDOW | window\n");
    xcb_disconnect(c);
    return status;
}

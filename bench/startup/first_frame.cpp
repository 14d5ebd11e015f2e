// first_frame [--within SECONDS] SETTLE COMMAND [ARGS...]: runs COMMAND on the X display and times
// its start-up from the X server's side, so that the program measured needs no hook of its own. The
// first frame is the first drawing the server reports (DAMAGE on the root window, rectangle by
// rectangle) inside a mapped top-level window created after the start. SETTLE seconds later
// the program's figures are read from /proc and it is ended with SIGTERM (SIGKILL after 2 s).
// Writes
//
//   first-frame <microseconds from the exec of COMMAND>
//   peak-rss-kb <the program's peak resident memory since its exec>
//   shared-objects <the shared objects it has mapped, the dynamic loader included>
//
// and exits 1, with the reason on standard error, when no frame comes within SECONDS (10).
#include "measured_program.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

struct FreeEvent {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

struct TopLevel {
    int x = 0, y = 0, width = 0, height = 0; // border included
    bool mapped = false;
};

TopLevel place(int x, int y, int width, int height, int border) {
    return {x, y, width + 2 * border, height + 2 * border, false};
}

bool overlaps(const TopLevel& window, const xcb_rectangle_t& area) {
    return area.x < window.x + window.width && window.x < area.x + area.width &&
           area.y < window.y + window.height && window.y < area.y + area.height;
}

// Follows the top-level windows and watches for drawing into one that is mapped.
class FirstFrameWatch {
  public:
    FirstFrameWatch(xcb_window_t root, std::uint8_t damage_event)
        : m_root(root), m_damage_event(damage_event) {}

    // True when the event is the first frame.
    bool is_first_frame(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            if (e.parent == m_root)
                m_windows[e.window] = place(e.x, e.y, e.width, e.height, e.border_width);
            return false;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            const auto window = m_windows.find(e.window);
            if (e.event == m_root && window != m_windows.end()) {
                const bool mapped = window->second.mapped;
                window->second = place(e.x, e.y, e.width, e.height, e.border_width);
                window->second.mapped = mapped;
            }
            return false;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY: {
            const bool mapped = (event.response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t id =
                mapped ? reinterpret_cast<const xcb_map_notify_event_t&>(event).window
                       : reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
            const auto window = m_windows.find(id);
            if (window != m_windows.end())
                window->second.mapped = mapped;
            return false;
        }
        case XCB_DESTROY_NOTIFY:
            m_windows.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            return false;
        default:
            break;
        }
        if ((event.response_type & 0x7f) != m_damage_event + XCB_DAMAGE_NOTIFY)
            return false;
        // Drawing on the root itself, such as the background where an earlier program's window
        // was, is clipped by the windows above it and so never overlaps them.
        const auto& damage = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
        for (const auto& [id, window] : m_windows) {
            if (window.mapped && overlaps(window, damage.area))
                return true;
        }
        return false;
    }

  private:
    xcb_window_t m_root;
    std::uint8_t m_damage_event;
    std::map<xcb_window_t, TopLevel> m_windows;
};

} // namespace

int main(int argc, char** argv) {
    double within = 10;
    if (argc > 2 && std::strcmp(argv[1], "--within") == 0) {
        within = std::atof(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_frame [--within SECONDS] SETTLE COMMAND [ARGS...]\n");
        return 2;
    }
    const double settle = std::atof(argv[1]);
    std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "first_frame: cannot open the display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        return 2;
    }
    std::free(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &events);
    const xcb_damage_damage_t drawing = xcb_generate_id(c);
    xcb_damage_create(c, drawing, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // The new damage reports the whole root as drawn; that comes before this reply and goes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (Event(xcb_poll_for_event(c))) {
    }

    const bench::MeasuredProgram program = bench::start_program(argv + 2);
    if (program.pid < 0) {
        std::fprintf(stderr, "first_frame: cannot start %s\n", argv[2]);
        return 2;
    }
    FirstFrameWatch watch(root, damage->first_event);
    long long frame_us = -1;
    const long long deadline = bench::monotonic_us() + static_cast<long long>(within * 1e6);
    while (frame_us < 0 && bench::monotonic_us() < deadline && !xcb_connection_has_error(c)) {
        Event event(xcb_poll_for_event(c));
        if (!event) {
            if (bench::has_ended(program)) {
                std::fprintf(stderr, "first_frame: %s ended before its first frame\n", argv[2]);
                return 1;
            }
            pollfd server{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&server, 1, 10);
            continue;
        }
        if (watch.is_first_frame(*event))
            frame_us = bench::monotonic_us();
    }
    if (frame_us < 0) {
        if (xcb_connection_has_error(c))
            std::fprintf(stderr, "first_frame: the X server went before a frame from %s\n",
                         argv[2]);
        else
            std::fprintf(stderr, "first_frame: no frame from %s within %g s\n", argv[2], within);
        bench::end_program(program);
        return 1;
    }
    // Every later drawing would be reported too.
    xcb_damage_destroy(c, drawing);
    xcb_flush(c);
    usleep(static_cast<useconds_t>(settle * 1e6));
    const bench::RunningFigures figures = bench::running_figures(program.pid);
    bench::end_program(program);
    std::printf("first-frame %lld\npeak-rss-kb %ld\nshared-objects %d\n",
                frame_us - program.exec_monotonic_us, figures.peak_rss_kb, figures.shared_objects);
    return 0;
}

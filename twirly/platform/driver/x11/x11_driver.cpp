/*
 * Connects to the X server, reads from it what the driver needs, and runs the loop that turns
 * server events, watched descriptors and quit signals into one queue. connect goes first and in a
 * fixed order: the screen, then the atoms, then what is looked up by them. next_event takes from
 * the queue and has pump fill it when it is empty. Both go through broken, which turns an error of
 * the connection into the queue's lost state, so a server that goes away reaches the program as an
 * event.
 */
#include "driver/x11/x11_driver.h"
#include "driver/x11/x11_density.h"
#include "driver/x11/x11_state.h"

#include <poll.h>
#include <unistd.h>
#include <vector>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "driver/x11/xkb_protocol.h"
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace pm::driver {

namespace {

core::OneAtATime g_x11_drivers{"the X11 display driver"};
// One slot for the whole process. A second driver connecting while the first lives would save the
// first one's SIG_IGN here, and the action from before would be gone.
struct sigaction g_broken_pipe_before;

// Replies of xcb, freed with free().
template <typename T> struct FreeReply {
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

// XCB_CONN_ERROR would fall to the default, but both callers test for it first and word it
// themselves.
const char* connection_error(int code) {
    switch (code) {
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
        return "the server lacks an extension the program needs";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
        return "a request was longer than the server takes";
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "the display name cannot be read";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "the display has no such screen";
    case XCB_CONN_CLOSED_FDPASSING_FAILED:
        return "passing a file descriptor failed";
    default:
        return "the connection broke";
    }
}

} // namespace

// When connect fails, the half-built driver is destroyed on return, so the destructor has to cope
// with a start that stopped at any step.
std::unique_ptr<Driver> make_x11_driver(std::string& error) {
    if (!g_x11_drivers.available(error))
        return nullptr;
    auto driver = std::make_unique<x11::X11Driver>();
    if (!driver->connect(error))
        return nullptr;
    return driver;
}

namespace x11 {

// The display is open once xcb_connect has read the server's whole set-up reply: the server
// has answered the program. A failure before that point is a display that cannot be opened;
// a loss after it, in the rest of start-up too, is a display lost, which the driver reports as
// its first event (its calls doing nothing), as it would at any later moment.
bool X11Driver::connect(std::string& error) {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY is treated like a missing one.
    if (!display || !*display) {
        error = "DISPLAY is not set";
        return false;
    }
    m_display_name = display;
    const std::string where = "X11 display \"" + m_display_name + "\"";
    // A server gone while the library writes to it would end the program by SIGPIPE before
    // the connection's error could be reported; the failed write is the report.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &g_broken_pipe_before);
    // Tells the destructor that the saved action is real. It is set before anything else can fail,
    // so a failed start puts the action back too.
    m_broken_pipe_ignored = true;
    int screen_number = 0;
    // With a null name xcb reads DISPLAY itself. The screen comes from the name as well: ":0.1"
    // gives 1.
    m_connection.reset(xcb_connect(nullptr, &screen_number));
    // xcb_connect does not return null on failure; the error has to be asked of the connection.
    if (const int code = xcb_connection_has_error(m_connection.get())) {
        error = where + ": " + (code == XCB_CONN_ERROR ? "cannot connect" : connection_error(code));
        return false;
    }
    xcb_connection_t* c = m_connection.get();
    // What start-up asks of extensions goes out at once; the answers are read as needed.
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    xcb_prefetch_maximum_request_length(c);
    if (!read_screen(screen_number, error)) {
        error = where + ": " + error;
        return false;
    }
    // False has two meanings here. With the connection still up, the server refused a name and
    // start-up fails; with it broken, the display is lost and start-up goes on to report that
    // later.
    const bool named = m_atoms.intern(c, screen_number);
    if (!named && !broken()) {
        error = where + ": the server did not name the atoms the program needs";
        return false;
    }
    if (!broken()) {
        set_up_pictures();
        read_monitor();
        // The root is watched before its properties and the settings' owner are read, so a change
        // that falls in between arrives as an event instead of being missed.
        watch_root();
        read_window_manager();
        find_settings_owner();
        // Needs the owner found just above, whose window holds the settings. There are no surfaces
        // to tell yet, so the value is stored without an event.
        m_dpi = read_density();
        set_up_keyboard();
        set_up_selections();
    }
    // Taken even if the display is lost by now, because the caller still gets a driver in that
    // case.
    m_open.take(g_x11_drivers);
    if (broken())
        return true;

    if (!m_quit_signals.open()) {
        error = where + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

X11Driver::~X11Driver() {
    // m_connection is null when DISPLAY was not set, and the order of the tests keeps that null
    // from xcb. When gone is true no request is made below.
    const bool gone = lost() || !m_connection || xcb_connection_has_error(m_connection.get());
    for (auto& [id, surface] : m_surfaces)
        surface.shared.release(gone);
    if (!gone) {
        for (auto& [id, surface] : m_surfaces)
            xcb_destroy_window(m_connection.get(), surface.window);
        if (m_selection_window != XCB_NONE)
            xcb_destroy_window(m_connection.get(), m_selection_window);
        for (xcb_cursor_t cursor : m_cursor_for)
            if (cursor)
                xcb_free_cursor(m_connection.get(), cursor);
        // The requests above may still sit in xcb's buffer, and nothing after this point sends
        // them.
        xcb_flush(m_connection.get());
    }
    m_surfaces.clear();
    // Let go here while the connection still exists; that is a member and is destroyed only after
    // this body.
    m_cursors.reset();
    // Without the flag, a driver that never reached sigaction would install whatever the slot
    // happens to hold.
    if (m_broken_pipe_ignored)
        sigaction(SIGPIPE, &g_broken_pipe_before, nullptr);
}

// Accepts only a screen whose pixels have the layout of the framebuffer, so pictures need no
// conversion. Nothing is created on the server until all checks have passed.
bool X11Driver::read_screen(int screen_number, std::string& error) {
    xcb_connection_t* c = m_connection.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen_number && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0) {
        error = "the display has no such screen";
        return false;
    }
    // Points into the set-up data that the connection owns, so it must not be used after the
    // connection is closed.
    m_screen = screens.data;
    m_screen_rect = {0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels};
    // The framebuffer's 0x00RRGGBB is the server's own pixel where the root's visual is
    // 24-bit TrueColor in 32-bit pixels of the same byte order.
    bool true_colour = false;
    for (auto depths = xcb_screen_allowed_depths_iterator(m_screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t* v = visuals.data;
            // The depth, the class and all three masks must hold for the root's own visual;
            // another visual on the same screen that fits does not help.
            if (v->visual_id == m_screen->root_visual && depths.data->depth == 24 &&
                v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xFF0000 &&
                v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF)
                true_colour = true;
        }
    }
    bool pixels_of_32_bits = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == 24 && formats.data->bits_per_pixel == 32)
            pixels_of_32_bits = true;
    // With the lowest byte first, the pixel 0x00RRGGBB lies in memory as BB GG RR 00.
    const bool same_order = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (!true_colour || !pixels_of_32_bits || !same_order) {
        error = "the screen's visual is not 24-bit TrueColor in 32-bit little-endian pixels";
        return false;
    }
    m_gc = xcb_generate_id(c);
    // Switched off so that copies made with this context do not each bring a GraphicsExpose or
    // NoExpose event.
    const std::uint32_t no_exposures = 0;
    xcb_create_gc(c, m_gc, m_screen->root, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    return true;
}

void X11Driver::set_up_pictures() {
    xcb_connection_t* c = m_connection.get();
    // The server counts in units of 4 bytes: 65535 units are 262140 bytes.
    m_max_request_bytes = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present)
        return;
    m_shm = true;
    // The server hands out an extension's event numbers at run time, so the base is needed to
    // recognise its events.
    m_shm_event_base = shm->first_event;
}

// The monitor the program opens on: RandR's primary one, else the first, else the whole
// root window.
void X11Driver::read_monitor() {
    xcb_connection_t* c = m_connection.get();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    // This and the returns below leave m_screen_rect at the whole root window, as read_screen set
    // it.
    if (!randr || !randr->present)
        return;
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    // The request for monitors came with RandR 1.5, so an older server must not be sent it.
    if (!version || (version->major_version == 1 && version->minor_version < 5))
        return;
    Reply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, m_screen->root, 1), nullptr));
    if (!monitors)
        return;
    std::optional<Rect> chosen;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        const Rect rect{m->x, m->y, m->width, m->height};
        if (rect.empty())
            continue;
        // The first monitor with an area is taken provisionally and a primary one later in the
        // list replaces it. With A, B and C, where B is primary, A is chosen, then B, and C is not
        // looked at.
        if (!chosen || m->primary)
            chosen = rect;
        if (m->primary)
            break;
    }
    if (chosen)
        m_screen_rect = *chosen;
}

void X11Driver::watch_root() {
    // Property changes (the density, the window manager) and the settings manager's arrival.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The mask replaces the one this client had on the root before, so it must name every event
    // wanted from that window.
    xcb_change_window_attributes(m_connection.get(), m_screen->root, XCB_CW_EVENT_MASK, &mask);
}

void X11Driver::read_window_manager() {
    xcb_connection_t* c = m_connection.get();
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_screen->root, m_atoms.net_supported, XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    // Cleared first because a second reading must also notice that the property has gone.
    m_window_manager = false;
    m_wm_moves = false;
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return;
    m_window_manager = true;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes 4, so 48 bytes are 12 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    m_wm_moves = std::find(atoms, atoms + count, m_atoms.net_wm_moveresize) != atoms + count;
}

std::string X11Driver::accessibility_bus_address() {
    xcb_connection_t* c = m_connection.get();
    if (!c || broken())
        return {};
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_screen->root, m_atoms.at_spi_bus, XCB_ATOM_STRING, 0, 1024),
        nullptr));
    if (!reply || reply->type != XCB_ATOM_STRING || reply->format != 8)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // The value has no terminating zero, so the string is built from its length.
    return std::string(bytes, bytes + xcb_get_property_value_length(reply.get()));
}

void X11Driver::find_settings_owner() {
    xcb_connection_t* c = m_connection.get();
    Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, m_atoms.xsettings_selection), nullptr));
    // XCB_NONE means that nobody owns the selection, and read_density then leaves the settings
    // out.
    m_settings_owner = reply ? reply->owner : XCB_NONE;
    if (m_settings_owner == XCB_NONE)
        return;
    // Its settings' changes, and its end.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_settings_owner, XCB_CW_EVENT_MASK, &mask);
}

// Asks for both properties before waiting for either, which costs one round trip instead of two.
// In both members 0 stands for "no value", which the parsers never return as a density. With 0
// from the settings and 144 from the resources the result is 144; with neither it is plain_dpi.
int X11Driver::read_density() {
    xcb_connection_t* c = m_connection.get();
    xcb_get_property_cookie_t settings_cookie{};
    if (m_settings_owner != XCB_NONE)
        settings_cookie = xcb_get_property(c, 0, m_settings_owner, m_atoms.xsettings_settings,
                                           m_atoms.xsettings_settings, 0, 0x7FFFFFFF);
    // The whole property, however long: a length in 32-bit units beyond any database.
    const xcb_get_property_cookie_t resources_cookie = xcb_get_property(
        c, 0, m_screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 0x7FFFFFFF);
    m_settings_dpi = 0;
    if (m_settings_owner != XCB_NONE) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, settings_cookie, nullptr));
        // A property of another type is answered with its format but no bytes, and the parser
        // returns nothing for empty data.
        if (reply && reply->format == 8) {
            const auto* data =
                static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
            const auto size = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
            m_settings_dpi = xsettings_dpi_of({data, size}).value_or(0);
        }
    }
    m_resource_dpi = 0;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, resources_cookie, nullptr));
    if (reply && reply->type == XCB_ATOM_STRING && reply->format == 8) {
        const std::string_view text(
            static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        m_resource_dpi = xft_dpi_of(text).value_or(0);
    }
    if (m_settings_dpi)
        return m_settings_dpi;
    return m_resource_dpi ? m_resource_dpi : plain_dpi;
}

// The settings also change for reasons other than the density, such as a theme, so the surfaces
// are told only when the number differs.
void X11Driver::follow_density() {
    const int dpi = read_density();
    if (dpi == m_dpi)
        return;
    m_dpi = dpi;
    for (const auto& [id, surface] : m_surfaces)
        push(Event{.type = EventType::density, .surface = id, .dpi = m_dpi});
}

void X11Driver::set_up_keyboard() {
    xcb_connection_t* c = m_connection.get();
    std::uint8_t event_base = 0;
    if (!xkb_x11_setup_xkb_extension(
            c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &event_base, nullptr))
        return;
    // The server's keymap comes whole: no rules or include files are read, nor the
    // environment's names for them.
    m_xkb.reset(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_ENVIRONMENT_NAMES |
                                                               XKB_CONTEXT_NO_DEFAULT_INCLUDES)));
    // The library would write its own lines to standard error, e.g. when the display goes
    // while it fetches the keymap; the program reports that loss itself, in one line.
    if (m_xkb)
        xkb_context_set_log_fn(m_xkb.get(),
                               [](xkb_context*, xkb_log_level, const char*, va_list) {});
    // A negative number means that the device could not be found.
    m_keyboard.device = xkb_x11_get_core_keyboard_device_id(c);
    if (!m_xkb || m_keyboard.device < 0)
        return;
    // Stored only once the context and the device are known to be there.
    m_keyboard.xkb_event_base = event_base;
    reload_keymap();

    // A new keymap (another layout) and every change of the modifiers and the group.
    constexpr std::uint16_t map_parts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    constexpr std::uint16_t state_parts =
        XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
        XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
        XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    // The first field says which bits to change and the second what to set them to; the same value
    // in both switches all of these parts on.
    details.affectState = state_parts;
    details.stateDetails = state_parts;
    xcb_xkb_select_events_aux(c, static_cast<xcb_xkb_device_spec_t>(m_keyboard.device),
                              XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                  XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY,
                              0, 0, map_parts, map_parts, &details);
    // A held key then comes as presses without releases, which no time stamp can mistake.
    constexpr std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // The reply's content is not needed, only its memory freed. free accepts the null of a failed
    // request.
    std::free(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0),
        nullptr));
}

// Builds the new keymap and its state completely before touching the old ones, so a failure on the
// way leaves the keyboard working as before. The two are replaced together because a state belongs
// to the keymap it was made from.
void X11Driver::reload_keymap() {
    xcb_connection_t* c = m_connection.get();
    Owned<xkb_keymap> keymap(xkb_x11_keymap_new_from_device(m_xkb.get(), c, m_keyboard.device,
                                                            XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return;
    Owned<xkb_state> state(xkb_x11_state_new_from_device(keymap.get(), c, m_keyboard.device));
    if (!state)
        return;
    m_keyboard.keymap = std::move(keymap);
    m_keyboard.state = std::move(state);
}

bool X11Driver::next_event(Event& event, bool wait) {
    for (;;) {
        // A broken connection is a lost display, reported once; whatever came before it no
        // longer matters.
        broken();
        // Events already queued are handed out before the connection is read again.
        if (m_events.pop(event))
            return true;
        // Reached with the display lost only after the queue has nothing more to give, so the
        // caller gets false from then on.
        if (lost())
            return false;
        pump(wait);
        // Without wait, one empty pass ends the call. If that pass found the connection broken,
        // the loop goes round once more so that the loss itself is returned.
        if (!wait && m_events.empty() && !broken())
            return false;
    }
}

void X11Driver::pump(bool wait) {
    xcb_connection_t* c = m_connection.get();
    // Requests go out before anything is read, so that the answers can come.
    if (xcb_flush(c) <= 0 || broken())
        return;
    for (;;) {
        // Everything xcb has must be taken before poll below. Events it has already read into its
        // own queue no longer make the descriptor readable, and poll would sleep over them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            translate(event);
            std::free(event);
            if (lost())
                return;
        }
        if (broken())
            return;
        check_focus_left();
        give_up_conversion();
        if (!m_events.empty() || !wait)
            return;
        // Handling events and the two checks above may have made new requests. Left in the buffer,
        // they would wait out the whole sleep and so would their answers.
        if (xcb_flush(c) <= 0 || broken())
            return;
        // These two keep the places 0 and 1. The watched descriptors come after them, which is why
        // dispatch starts at 2.
        std::vector<pollfd> fds = {
            {xcb_get_file_descriptor(c), POLLIN, 0},
            {m_quit_signals.fd(), POLLIN, 0},
        };
        const int timeout_ms = watches().prepare(fds, conversion_wait_ms());
        const int ready = poll(fds.data(), fds.size(), timeout_ms);
        // A poll interrupted by a signal is no failure; the loop simply goes round again.
        if (ready < 0 && errno != EINTR)
            return lose("waiting for the X server failed: " + std::string(std::strerror(errno)));
        if (ready >= 0 && watches().dispatch(fds.data() + 2))
            push(Event{.type = EventType::woken});
        // Each signal taken becomes a quit event of its own, so two arriving together are not
        // merged into one.
        if (fds[1].revents & POLLIN)
            for (int n = m_quit_signals.take(); n > 0; --n)
                push(Event{.type = EventType::quit});
    }
}

// More than a test: the first call that finds an error also records the loss and its reason.
// lost() is asked first, so a reason already given is kept.
bool X11Driver::broken() {
    if (!lost() && m_connection) {
        if (const int code = xcb_connection_has_error(m_connection.get()))
            lose(code == XCB_CONN_ERROR
                     ? "the connection to X display \"" + m_display_name + "\" broke"
                     : std::string(connection_error(code)));
    }
    return lost();
}

void X11Driver::lose(std::string why) {
    m_events.lose(std::move(why));
}

// Events also come from windows that are no surfaces, such as the root and the settings' owner;
// for those the result is no_surface.
SurfaceId X11Driver::surface_of(xcb_window_t window) const {
    for (const auto& [id, surface] : m_surfaces)
        if (surface.window == window)
            return id;
    return no_surface;
}

} // namespace x11
} // namespace pm::driver

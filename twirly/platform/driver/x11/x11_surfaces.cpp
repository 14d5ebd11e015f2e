// Surfaces as X windows: their properties for the window manager, their pictures, their
// place and the focus.
#include "driver/program_icon.h"
#include "driver/x11/x11_state.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include <xcb/shm.h>

namespace pm::driver::x11 {

namespace {

// ICCCM's WM_SIZE_HINTS flags and layout.
enum SizeHintFlags : std::uint32_t {
    us_position = 1,
    p_position = 4,
    p_size = 8,
    p_min_size = 16,
    p_max_size = 32,
};
// The fields go out as they lie in memory: 18 words of 32 bits, the length ICCCM gives the
// property. A field added, moved or widened here would shift what window managers read. A zero
// field counts only when its bit is set in flags.
struct SizeHints {
    std::uint32_t flags = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t min_width = 0, min_height = 0, max_width = 0, max_height = 0;
    std::int32_t width_inc = 0, height_inc = 0;
    std::int32_t min_aspect[2] = {}, max_aspect[2] = {};
    std::int32_t base_width = 0, base_height = 0;
    std::uint32_t win_gravity = 0;
};

// ICCCM's WM_HINTS: input, and the normal state.
struct WmHints {
    // The two bits vouch for input and initial_state alone, so the zero icon and group fields
    // below are not read as values. Like the size hints this is a wire layout: nine 32-bit words
    // in a fixed order.
    std::uint32_t flags = 1 | 2; // InputHint | StateHint
    std::uint32_t input = 1;
    std::uint32_t initial_state = 1; // NormalState
    std::uint32_t icon_pixmap = 0, icon_window = 0;
    std::int32_t icon_x = 0, icon_y = 0;
    std::uint32_t icon_mask = 0, window_group = 0;
};

// Motif's hints, as window managers read them for "no decoration".
struct MotifHints {
    // Only decorations is marked as given. Its zero therefore means no border and no title bar,
    // while the zero in functions is passed over and takes no window function away.
    std::uint32_t flags = 2; // decorations
    std::uint32_t functions = 0, decorations = 0;
    std::int32_t input_mode = 0;
    std::uint32_t status = 0;
};

// _NET_WM_MOVERESIZE directions, by edges.
std::uint32_t moveresize_direction(std::uint8_t edges) {
    // The numbers run clockwise from the top left corner, as EWMH defines them. edge_none lands in
    // the default, and so would a set of edges that names no side or corner, such as left and
    // right together.
    switch (edges) {
    case edge_top | edge_left:
        return 0;
    case edge_top:
        return 1;
    case edge_top | edge_right:
        return 2;
    case edge_right:
        return 3;
    case edge_bottom | edge_right:
        return 4;
    case edge_bottom:
        return 5;
    case edge_bottom | edge_left:
        return 6;
    case edge_left:
        return 7;
    default:
        return 8; // a move
    }
}

// These are the standard X cursor names, which a cursor theme looks up. The default is a fallback
// for odd sets of edges: show_resize_pointer loads nothing for edge_none.
const char* cursor_name(std::uint8_t edges) {
    switch (edges) {
    case edge_top | edge_left:
        return "top_left_corner";
    case edge_top | edge_right:
        return "top_right_corner";
    case edge_bottom | edge_left:
        return "bottom_left_corner";
    case edge_bottom | edge_right:
        return "bottom_right_corner";
    case edge_top:
        return "top_side";
    case edge_bottom:
        return "bottom_side";
    case edge_left:
        return "left_side";
    case edge_right:
        return "right_side";
    default:
        return "left_ptr";
    }
}

// Writes a whole property, replacing what it held. The property's format comes from the item type:
// 32 bits for 4-byte items, 8 for characters. The count is in items, not bytes, which is why the
// hint structs are passed as words with sizeof / 4. An empty string gives an empty property, not a
// missing one.
template <typename T>
void set_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                  const T* items, std::size_t count) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 1);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, sizeof(T) * 8,
                        static_cast<std::uint32_t>(count), items);
}

} // namespace

SurfaceId X11Driver::create_surface(const SurfaceSpec& spec) {
    // Nothing is sent and no table entry made on a connection that is gone; callers get no_surface
    // and must expect it.
    if (lost() || broken())
        return no_surface;
    xcb_connection_t* c = m_connection.get();
    // X refuses a window with a side of zero, so an empty rect still gets 1 by 1. The clamped size
    // also goes into spec.rect and the framebuffer, which keeps the three in step.
    const int width = std::max(spec.rect.width, 1);
    const int height = std::max(spec.rect.height, 1);
    const xcb_window_t window = xcb_generate_id(c);
    constexpr std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                     XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                     XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                     XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_FOCUS_CHANGE;
    // No background: the server never paints the window itself, so nothing but the
    // program's own pictures is ever seen in it. What stays after a resize stays in place.
    const std::uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE,
        0,
        XCB_GRAVITY_NORTH_WEST,
        spec.kind == SurfaceKind::popup ? 1u : 0u,
        events,
    };
    // The values must stand in the order of the mask's bits, lowest first, not in the order the
    // mask names them. The window starts unmapped, so describe can finish its properties before
    // show_surface puts it on the screen.
    xcb_create_window(
        c, XCB_COPY_FROM_PARENT, window, m_screen->root, static_cast<std::int16_t>(spec.rect.x),
        static_cast<std::int16_t>(spec.rect.y), static_cast<std::uint16_t>(width),
        static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT |
            XCB_CW_EVENT_MASK,
        values);
    SurfaceId id = no_surface;
    Surface& surface = m_surfaces.add(id);
    surface.spec = spec;
    surface.spec.rect = {spec.rect.x, spec.rect.y, width, height};
    surface.window = window;
    core::size_framebuffer(surface.framebuffer, width, height);
    describe(surface);
    return id;
}

// Writes the properties that depend on the kind, while the window is still unmapped: a window
// manager reads them when the window is mapped. Those that change later, the title and the size
// hints, have their own functions, so that set_title and move_surface can write them again.
void X11Driver::describe(const Surface& surface) {
    xcb_connection_t* c = m_connection.get();
    const xcb_window_t window = surface.window;
    const SurfaceKind kind = surface.spec.kind;
    const Atoms& a = m_atoms;

    // WM_CLASS is two strings, instance and class, each with its own ending zero. sizeof counts
    // both zeros, 14 bytes here, where strlen would stop after the first name.
    static constexpr char wm_class[] = "twirly\0twirly";
    set_property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wm_class, sizeof wm_class);
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    set_property(c, window, a.net_wm_pid, XCB_ATOM_CARDINAL, &pid, 1);
    // A process id means something only together with the machine it runs on, as the program may
    // show its windows on another one's display. If uname fails the host name is left out and the
    // rest goes on.
    if (utsname host{}; uname(&host) == 0)
        set_property(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host.nodename,
                     std::strlen(host.nodename));

    const xcb_atom_t type = kind == SurfaceKind::frame    ? a.net_wm_window_type_normal
                            : kind == SurfaceKind::dialog ? a.net_wm_window_type_dialog
                                                          : a.net_wm_window_type_dropdown_menu;
    set_property(c, window, a.net_wm_window_type, XCB_ATOM_ATOM, &type, 1);
    write_title(surface, surface.spec.title);
    // A popup is created with override_redirect, so no window manager handles it: protocols, size
    // hints and icon would have no reader.
    if (kind == SurfaceKind::popup)
        return;

    // Announcing these two makes the window manager send messages instead of acting alone: a
    // request to close rather than a killed connection, and a ping to see whether the program
    // still answers.
    const xcb_atom_t protocols[] = {a.wm_delete_window, a.net_wm_ping};
    set_property(c, window, a.wm_protocols, XCB_ATOM_ATOM, protocols, std::size(protocols));
    const WmHints hints;
    set_property(c, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                 reinterpret_cast<const std::uint32_t*>(&hints), sizeof hints / 4);
    write_size_hints(surface);
    if (const ProgramIcon* icon = program_icon(); icon && icon->size > 0) {
        // The icon format is width, height, then the pixels row by row. The icon is square, so its
        // size stands twice: a 32-pixel one starts 32, 32.
        std::vector<std::uint32_t> data = {static_cast<std::uint32_t>(icon->size),
                                           static_cast<std::uint32_t>(icon->size)};
        data.insert(data.end(), icon->pixels.begin(), icon->pixels.end());
        set_property(c, window, a.net_wm_icon, XCB_ATOM_CARDINAL, data.data(), data.size());
    }
    if (kind == SurfaceKind::dialog) {
        // Its own title bar and border: none from the host.
        const MotifHints motif;
        set_property(c, window, a.motif_wm_hints, a.motif_wm_hints,
                     reinterpret_cast<const std::uint32_t*>(&motif), sizeof motif / 4);
        // The state may be written directly only because the window is not mapped yet. On a mapped
        // window it belongs to the window manager and has to be asked for by a message to the root
        // window.
        set_property(c, window, a.net_wm_state, XCB_ATOM_ATOM, &a.net_wm_state_modal, 1);
        if (const Surface* owner = find(surface.spec.owner))
            set_property(c, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, &owner->window, 1);
    }
}

// A dialog without a title of its own is named as its owner is.
void X11Driver::write_title(const Surface& surface, std::string_view utf8) {
    // The borrowed title is not stored in the dialog's spec. The spec stays empty, so each later
    // write with an empty title looks at the owner afresh; without an owner the title is simply
    // empty.
    std::string title(utf8);
    if (title.empty() && surface.spec.kind == SurfaceKind::dialog)
        if (const Surface* owner = find(surface.spec.owner))
            title = owner->spec.title;
    xcb_connection_t* c = m_connection.get();
    // The same text goes into both names: the EWMH one, which current window managers prefer, and
    // the older WM_NAME for those that read only that.
    set_property(c, surface.window, m_atoms.net_wm_name, m_atoms.utf8_string, title.data(),
                 title.size());
    set_property(c, surface.window, XCB_ATOM_WM_NAME, m_atoms.utf8_string, title.data(),
                 title.size());
}

// A frame has a size of the program's and a place of the window manager's; a dialog both
// of the program's.
void X11Driver::write_size_hints(const Surface& surface) {
    // A frame sends p_size alone, flags 8. A dialog adds position and both limits, 1 + 4 + 8 + 16
    // + 32 = 61.
    SizeHints hints;
    const Rect& r = surface.spec.rect;
    hints.flags = p_size;
    hints.width = r.width;
    hints.height = r.height;
    if (surface.spec.kind == SurfaceKind::dialog) {
        hints.flags |= us_position | p_position | p_min_size | p_max_size;
        hints.x = r.x;
        hints.y = r.y;
        // Equal least and greatest sizes tell the window manager that the user may not resize the
        // dialog. They hold the current size, so they have to be written again whenever spec.rect
        // changes.
        hints.min_width = hints.max_width = r.width;
        hints.min_height = hints.max_height = r.height;
    }
    set_property(m_connection.get(), surface.window, XCB_ATOM_WM_NORMAL_HINTS,
                 XCB_ATOM_WM_SIZE_HINTS, reinterpret_cast<const std::uint32_t*>(&hints),
                 sizeof hints / 4);
}

// The order matters. The focus is handed on while the surface can still be found and its window
// exists; menu mode is worked out after the removal, so that a closed popup no longer counts as
// open. The surface's fields are not to be touched once remove has run.
void X11Driver::destroy_surface(SurfaceId id) {
    Surface* surface = find(id);
    if (!surface)
        return;
    if (!lost()) {
        if (surface->visible)
            hand_back_focus(id);
        surface->shared.release();
        xcb_destroy_window(m_connection.get(), surface->window);
    }
    // A drag must not outlive its window, or later pointer motion would go on steering an id that
    // is gone.
    if (m_drag && m_drag->surface == id)
        m_drag.reset();
    // Read now because the surface, and its spec with it, goes with the next line.
    const bool popup = surface->spec.kind == SurfaceKind::popup;
    m_surfaces.remove(id);
    if (popup && !lost())
        follow_menu_mode();
    // The last window is gone once the server says so: a server that goes meanwhile is a
    // display lost like any other.
    if (m_surfaces.empty() && !lost())
        std::free(xcb_get_input_focus_reply(m_connection.get(),
                                            xcb_get_input_focus(m_connection.get()), nullptr));
    // These are cleared only where they name the surface that went. hand_back_focus may just have
    // set m_asked_focus to another window, and that request still awaits its answer.
    if (m_focus == id)
        m_focus = no_surface;
    if (m_x_focus == id)
        m_x_focus = no_surface;
    if (m_asked_focus == id)
        m_asked_focus = no_surface;
    m_events.forget_surface(id);
}

// Showing and hiding are idempotent: a call that changes nothing sends nothing. visible is the
// program's wish and mapped the state on the screen; with a window manager the two differ between
// the map request and its MapNotify.
void X11Driver::show_surface(SurfaceId id, bool visible) {
    Surface* surface = find(id);
    if (!surface || surface->visible == visible || lost())
        return;
    xcb_connection_t* c = m_connection.get();
    // Set before anything else because grab_window, follow_menu_mode and hand_back_focus decide by
    // this flag.
    surface->visible = visible;
    if (!visible) {
        // The focus moves before the unmap. The other way round the server would first revert it
        // by itself, and keys typed in between would miss the next window.
        hand_back_focus(id);
        xcb_unmap_window(c, surface->window);
        surface->mapped = false;
        if (surface->spec.kind == SurfaceKind::popup)
            follow_menu_mode();
        return;
    }
    // The dialog's rect may have changed since its hints were last written, and the window manager
    // places and sizes it by them at the map.
    if (surface->spec.kind == SurfaceKind::dialog)
        write_size_hints(*surface);
    xcb_map_window(c, surface->window);
    // Without a window manager the map is done when the server reads it; with one, at its
    // MapNotify.
    surface->mapped = !m_window_manager || surface->spec.kind == SurfaceKind::popup;
    // present kept only a flag, not the dirty parts, so the whole framebuffer goes now. This has
    // to come after the map request: what is drawn into an unmapped window is lost.
    if (surface->mapped && surface->picture_waiting) {
        surface->picture_waiting = false;
        put(*surface, {0, 0, surface->framebuffer.width, surface->framebuffer.height});
    }
    // A pull-down leaves the keyboard where it is; a window given the focus while hidden
    // takes it now.
    if (surface->spec.kind == SurfaceKind::popup)
        follow_menu_mode();
    else if (m_focus == id)
        activate(*surface);
}

// A window that goes away while it holds the X focus would leave the keyboard with no window
// at all where no window manager picks another one, so the focus goes back to the window
// manager's choice, or else to the owner.
void X11Driver::hand_back_focus(SurfaceId leaving) {
    const Surface* surface = find(leaving);
    // The focus the driver asked for counts before the server's word on it is read.
    if (!surface || m_window_manager || (m_x_focus != leaving && m_asked_focus != leaving))
        return;
    // A dialog that holds the program's focus itself passes it to its owner. Where m_focus already
    // names another window, that one gets it. If the target is gone or hidden no request is made,
    // since X refuses the focus to a window that is not viewable.
    const SurfaceId target = m_focus != leaving ? m_focus : surface->spec.owner;
    if (const Surface* next = find(target); next && next->visible)
        give_input_focus(target, *next);
}

// The request's sequence number is kept because focus events already on their way tell of the time
// before it. Comparing numbers separates them from the answer to this request.
void X11Driver::give_input_focus(SurfaceId id, const Surface& surface) {
    m_asked_focus = id;
    m_asked_focus_request = xcb_set_input_focus(m_connection.get(), XCB_INPUT_FOCUS_PARENT,
                                                surface.window, XCB_CURRENT_TIME)
                                .sequence;
}

void X11Driver::set_title(SurfaceId id, std::string_view utf8) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    // The spec is updated as well as the window, because untitled dialogs take their owner's title
    // from there.
    surface->spec.title = utf8;
    write_title(*surface, utf8);
}

// Asks the server for the new place and size and takes them as fact at once: spec.rect and the
// framebuffer change before any answer, so the program can paint the new size straight away. An
// unchanged size is not a special case here; follow_drag filters those out itself.
void X11Driver::move_surface(SurfaceId id, const Rect& screen_rect) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    const int width = std::max(screen_rect.width, 1);
    const int height = std::max(screen_rect.height, 1);
    // A place left of or above the screen is negative and travels as its two's complement: -10
    // becomes 4294967286, which the server reads as -10 again.
    const std::uint32_t values[] = {
        static_cast<std::uint32_t>(screen_rect.x), static_cast<std::uint32_t>(screen_rect.y),
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    surface->configure_request =
        xcb_configure_window(m_connection.get(), surface->window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values)
            .sequence;
    surface->spec.rect = {screen_rect.x, screen_rect.y, width, height};
    // The dialog's limits equal its size, so hints left at the old size would contradict the new
    // one.
    if (surface->spec.kind == SurfaceKind::dialog)
        write_size_hints(*surface);
    core::size_framebuffer(surface->framebuffer, width, height);
}

// Answers from the driver's own record without asking the server. An unknown surface or a lost
// display gives an empty rect.
Rect X11Driver::surface_rect(SurfaceId id) const {
    const Surface* surface = find(id);
    if (!surface || lost())
        return {};
    return surface->spec.rect;
}

Framebuffer& X11Driver::framebuffer(SurfaceId id) {
    Surface* surface = find(id);
    // Once the display is gone the driver makes no surfaces, and the window manager may still
    // paint a window it made meanwhile: the empty framebuffer.
    assert((surface || lost()) && "framebuffer: no such surface");
    if (!surface)
        return core::no_framebuffer();
    return core::made(surface->framebuffer);
}

// The dirty rect may reach past the framebuffer and is cut to it, so put and the functions below
// it can index pixels without checks. A rect wholly outside does nothing and does not mark a
// picture as waiting.
void X11Driver::present(SurfaceId id, const Rect& dirty) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    const Framebuffer& source = core::made(surface->framebuffer);
    const Rect part = intersect(dirty, {0, 0, source.width, source.height});
    if (part.empty())
        return;
    if (surface->visible && surface->mapped)
        put(*surface, part);
    else
        surface->picture_waiting = true;
}

void X11Driver::put(Surface& surface, const Rect& part) {
    // Expects a part already cut to the framebuffer, as present and show_surface give it. A
    // picture of the whole surface is noted by its request, so that an older expose need not cause
    // another one.
    const Framebuffer& framebuffer = surface.framebuffer;
    const bool whole = part.x == 0 && part.y == 0 && part.width >= framebuffer.width &&
                       part.height >= framebuffer.height;
    // One picture goes faster by PutImage than by a segment made for it; the segment
    // pays from the second on.
    const std::uint32_t sequence =
        m_shm && surface.put_once ? put_shared(surface, part) : put_core(surface, part);
    if (whole)
        surface.whole_picture_request = sequence;
    surface.put_once = true;
}

std::uint32_t X11Driver::put_core(Surface& surface, const Rect& part) {
    xcb_connection_t* c = m_connection.get();
    const Framebuffer& framebuffer = surface.framebuffer;
    std::vector<std::uint32_t> rows;
    std::uint32_t first_request = 0;
    // A request has a greatest length, so a large part goes as several strips, each a picture of
    // its own at its own place.
    for (const Rect& strip : put_image_strips(part, m_max_request_bytes)) {
        // The first pixel of the strip: in a framebuffer 800 wide, a strip at x 10, y 5 starts at
        // 5 * 800 + 10 = 4010.
        const std::uint32_t* first = framebuffer.pixels.data() +
                                     static_cast<std::size_t>(strip.y) * framebuffer.width +
                                     strip.x;
        const std::uint32_t* data = first;
        // PutImage wants rows without gaps. A full-width strip already lies so in the framebuffer
        // and is sent from there; a narrower one is packed into rows first. The buffer can serve
        // the next strip because xcb has taken the bytes when the call returns.
        if (strip.width != framebuffer.width) {
            rows.resize(static_cast<std::size_t>(strip.width) * strip.height);
            for (int y = 0; y < strip.height; ++y)
                std::copy_n(first + static_cast<std::size_t>(y) * framebuffer.width, strip.width,
                            rows.data() + static_cast<std::size_t>(y) * strip.width);
            data = rows.data();
        }
        const xcb_void_cookie_t cookie = xcb_put_image(
            c, XCB_IMAGE_FORMAT_Z_PIXMAP, surface.window, m_gc,
            static_cast<std::uint16_t>(strip.width), static_cast<std::uint16_t>(strip.height),
            static_cast<std::int16_t>(strip.x), static_cast<std::int16_t>(strip.y), 0, 24,
            static_cast<std::uint32_t>(strip.width) * strip.height * 4,
            reinterpret_cast<const std::uint8_t*>(data));
        // The first strip's number counts, not the last's. An expose made between two strips may
        // concern an area painted before it, and with the last number it would wrongly pass as
        // answered.
        if (!first_request)
            first_request = cookie.sequence;
    }
    return first_request;
}

std::uint32_t X11Driver::put_shared(Surface& surface, const Rect& part) {
    xcb_connection_t* c = m_connection.get();
    const Framebuffer& framebuffer = surface.framebuffer;
    const std::size_t bytes = framebuffer.pixels.size() * 4;
    // Only the byte count decides whether the segment is replaced. One made for 800 by 600,
    // 1920000 bytes, also serves 600 by 800, since each request states the picture's width and
    // height.
    if (surface.shared.size() != bytes) {
        // The old segment must not be replaced while the server may still be reading from it.
        wait_for_shm(surface);
        if (!surface.shared.make(c, bytes)) {
            // Not for this server (a remote one): every picture by PutImage from here on.
            m_shm = false;
            return put_core(surface, part);
        }
    } else {
        // The server may still be reading what the last picture put there.
        wait_for_shm(surface);
    }
    // The wait can end because the connection broke; there is then nothing to copy for, and 0
    // stands for no request.
    if (lost())
        return 0;
    // The segment has the framebuffer's layout, so the part is copied to the same offset it has
    // there. Pixels outside it may be out of date, which does no harm: the request names only this
    // part as its source.
    std::uint32_t* to = surface.shared.pixels();
    for (int y = part.y; y < part.y + part.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * framebuffer.width + part.x;
        std::copy_n(framebuffer.pixels.data() + row, part.width, to + row);
    }
    // The 1 after the format asks the server for an event when it has finished reading. Until then
    // shm_busy holds, and the next shared picture waits before it writes into the segment.
    const xcb_void_cookie_t cookie = xcb_shm_put_image(
        c, surface.window, m_gc, static_cast<std::uint16_t>(framebuffer.width),
        static_cast<std::uint16_t>(framebuffer.height), static_cast<std::uint16_t>(part.x),
        static_cast<std::uint16_t>(part.y), static_cast<std::uint16_t>(part.width),
        static_cast<std::uint16_t>(part.height), static_cast<std::int16_t>(part.x),
        static_cast<std::int16_t>(part.y), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 1,
        surface.shared.segment(), 0);
    surface.shm_busy = true;
    return cookie.sequence;
}

void X11Driver::set_focus(SurfaceId id) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    // Remembered even for a hidden window, which cannot take the keyboard yet; show_surface
    // activates it when it appears.
    m_focus = id;
    if (surface->visible)
        activate(*surface);
}

// Raises the window and gives it the keyboard: through the window manager where one runs (a
// request from an application, as EWMH has it), else by the driver itself, keeping open
// pull-downs on top.
void X11Driver::activate(const Surface& surface) {
    xcb_connection_t* c = m_connection.get();
    if (m_window_manager) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = surface.window;
        message.type = m_atoms.net_active_window;
        message.data.data32[0] = 1; // from an application
        // The time of the latest input lets the window manager judge whether the request follows
        // from something the user did, or would take the focus from newer work elsewhere.
        message.data.data32[1] = m_last_time;
        // EWMH asks for the program's window that is active now. None is named when the X focus is
        // not with one of the surfaces.
        const Surface* active = find(m_x_focus);
        message.data.data32[2] = active ? active->window : XCB_NONE;
        xcb_send_event(c, 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        return;
    }
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // Raising the window puts it above the popups too, so each visible popup is raised again after
    // it. The focus request comes last.
    xcb_configure_window(c, surface.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    for (const auto& [other_id, other] : m_surfaces)
        if (&other != &surface && other.visible && other.spec.kind == SurfaceKind::popup)
            xcb_configure_window(c, other.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    give_input_focus(surface_of(surface.window), surface);
}

void X11Driver::capture_pointer(bool on) {
    if (lost())
        return;
    xcb_connection_t* c = m_connection.get();
    // Set before follow_menu_mode runs, which reads it. Releasing the pointer thus also releases
    // the keyboard, even with a pull-down still shown.
    m_captured = on;
    if (!on) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        follow_menu_mode();
        return;
    }
    const Surface* surface = grab_window();
    if (!surface)
        return;
    // Every pointer event for the one window, in its coordinates, wherever the pointer is.
    xcb_grab_pointer(
        c, 0, surface->window,
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    follow_menu_mode();
}

const X11Driver::Surface* X11Driver::grab_window() const {
    // The window manager's choice comes first, but only while visible, because X grants no grab to
    // a window that is not viewable. The server's focus is the substitute, and null means there is
    // nothing to grab for.
    const Surface* surface = find(m_focus);
    if (!surface || !surface->visible)
        surface = find(m_x_focus);
    return surface && surface->visible ? surface : nullptr;
}

// Menu mode is the capture with a pull-down shown: the keys belong to the menu then, whatever
// the window manager or another program does meanwhile.
void X11Driver::follow_menu_mode() {
    // Works out the state from scratch, so it can be called after any change to the capture or to
    // a popup, in either order: capture then popup grabs at the popup, popup then capture at the
    // capture. m_keyboard_grabbed keeps repeated calls from sending anything.
    const bool menu_open = std::any_of(m_surfaces.begin(), m_surfaces.end(), [](const auto& s) {
        return s.second.visible && s.second.spec.kind == SurfaceKind::popup;
    });
    xcb_connection_t* c = m_connection.get();
    const Surface* surface = grab_window();
    if (m_captured && menu_open && surface && !m_keyboard_grabbed) {
        xcb_grab_keyboard(c, 1, surface->window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                          XCB_GRAB_MODE_ASYNC);
        m_keyboard_grabbed = true;
    } else if (m_keyboard_grabbed && !(m_captured && menu_open)) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        m_keyboard_grabbed = false;
    }
}

void X11Driver::show_resize_pointer(SurfaceId id, std::uint8_t edges) {
    Surface* surface = find(id);
    if (!surface || lost() || surface->cursor_edges == edges)
        return;
    xcb_connection_t* c = m_connection.get();
    // The cursor context is made at first need. On failure cursor_edges keeps its old value, so a
    // later call tries again.
    if (!m_cursors) {
        xcb_cursor_context_t* context = nullptr;
        if (xcb_cursor_context_new(c, m_screen, &context) < 0)
            return;
        m_cursors.reset(context);
    }
    // The four edge bits index the table of 16, one slot for each combination. A cursor is loaded
    // once and then shared by all surfaces; an empty slot, also after a failed load, is tried
    // again the next time.
    xcb_cursor_t& cursor = m_cursor_for[edges & 15];
    if (!cursor && edges != edge_none)
        cursor = xcb_cursor_load_cursor(m_cursors.get(), cursor_name(edges));
    // The arrow is the parent's: none of the window's own.
    const std::uint32_t value = edges == edge_none ? XCB_NONE : cursor;
    xcb_change_window_attributes(c, surface->window, XCB_CW_CURSOR, &value);
    // Remembering the edges makes repeated calls along the same border free of requests.
    surface->cursor_edges = edges;
}

// Hands the move to the window manager where it offers that; otherwise records the start in
// m_drag, which later pointer motion is measured against. Both start from the latest button press,
// so the call belongs to a press whose button is still down.
void X11Driver::begin_drag(SurfaceId id, std::uint8_t edges) {
    const Surface* surface = find(id);
    if (!surface || lost())
        return;
    xcb_connection_t* c = m_connection.get();
    if (m_window_manager && m_wm_moves) {
        // The window manager takes the pointer from the press on; it needs it free.
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = surface->window;
        message.type = m_atoms.net_wm_moveresize;
        message.data.data32[0] = static_cast<std::uint32_t>(m_press_root_x);
        message.data.data32[1] = static_cast<std::uint32_t>(m_press_root_y);
        message.data.data32[2] = moveresize_direction(edges);
        message.data.data32[3] = 1; // the left button
        message.data.data32[4] = 1; // from an application
        xcb_send_event(c, 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        return;
    }
    // The button's own grab keeps the pointer's events with the window until the release.
    m_drag = Drag{.surface = id,
                  .edges = edges,
                  .start_x = m_press_root_x,
                  .start_y = m_press_root_y,
                  .start = surface->spec.rect};
    // What the pointer did since the press, read already, is the drag's too: on the screen,
    // from where each window stood before the drag moved any.
    std::map<SurfaceId, Rect> stood;
    // Event coordinates are relative to the window as it stood when the pointer moved. With the
    // window at 100 and a press at 150, queued moves at 60 and 65 mean 160 and 165 on the screen.
    // The first shifts the window to 110, and adding 65 to that would give 175.
    for (const auto& [other_id, other] : m_surfaces)
        stood[other_id] = other.spec.rect;
    // The queue is emptied and filled again in order. Pointer moves turn into drag steps, whose
    // moved and resized events take their place; the release ends the drag and is used up with it.
    // Everything else, and all that follows the release, goes back unchanged.
    const std::deque<Event> queued = m_events.take();
    for (const Event& event : queued) {
        const auto at = stood.find(event.surface);
        const bool pointer =
            event.type == EventType::pointer_move || event.type == EventType::pointer_up;
        if (!m_drag || !pointer || at == stood.end()) {
            push(event);
            continue;
        }
        if (event.type == EventType::pointer_up)
            m_drag.reset();
        else
            follow_drag(at->second.x + event.x, at->second.y + event.y);
    }
}

// Needs m_drag to be set. Each step is worked out from the rect and pointer at the press, not from
// the previous step, so a pointer that goes past the least size and comes back meets the edge
// where it left it.
void X11Driver::follow_drag(int root_x, int root_y) {
    Surface* surface = find(m_drag->surface);
    if (!surface)
        return;
    const int dx = root_x - m_drag->start_x, dy = root_y - m_drag->start_y;
    Rect r = m_drag->start;
    const std::uint8_t edges = m_drag->edges;
    if (edges == edge_none) {
        r.x += dx;
        r.y += dy;
    } else {
        constexpr int least = 16;
        if (edges & edge_left) {
            // The right edge stays put while the left one moves. From x 50 and width 100, a pull
            // of 90 to the right leaves width 16, not 10, and x becomes 50 + 100 - 16 = 134, so
            // the right edge is still at 150. The top edge works likewise.
            const int width = std::max(least, r.width - dx);
            r.x += r.width - width;
            r.width = width;
        }
        if (edges & edge_right)
            r.width = std::max(least, r.width + dx);
        if (edges & edge_top) {
            const int height = std::max(least, r.height - dy);
            r.y += r.height - height;
            r.height = height;
        }
        if (edges & edge_bottom)
            r.height = std::max(least, r.height + dy);
    }
    // A copy, because move_surface overwrites spec.rect and the comparisons after it need the old
    // values.
    const Rect before = surface->spec.rect;
    if (r.x == before.x && r.y == before.y && r.width == before.width && r.height == before.height)
        return;
    move_surface(m_drag->surface, r);
    if (r.x != before.x || r.y != before.y)
        push(Event{.type = EventType::moved, .surface = m_drag->surface, .x = r.x, .y = r.y});
    if (r.width != before.width || r.height != before.height) {
        push(Event{.type = EventType::resized,
                   .surface = m_drag->surface,
                   .width = r.width,
                   .height = r.height});
        // The resize changed the framebuffer's size, so the program is asked for a new picture. It
        // comes after resized, so that the program knows the size it paints.
        push(Event{.type = EventType::exposed, .surface = m_drag->surface});
    }
}

} // namespace pm::driver::x11

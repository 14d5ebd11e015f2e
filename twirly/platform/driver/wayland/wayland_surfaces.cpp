// Surfaces: a wl_surface each, an xdg role while shown, and the picture in shared memory.
#include "driver/wayland/wayland_state.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

namespace pm::driver::wayland {

namespace {

// The desktop entry's name, by which compositors find the program's icon and name.
constexpr const char* app_id = "twirly";

const SurfaceRef& ref_of(void* data) {
    return *static_cast<const SurfaceRef*>(data);
}

} // namespace

// The events of the surfaces' xdg roles, into the driver's handlers.
struct SurfaceEvents {
    static void surface_configure(void* data, xdg_surface*, std::uint32_t serial) {
        ref_of(data).driver->on_configure(ref_of(data).id, serial);
    }
    static void toplevel_configure(void* data, xdg_toplevel*, std::int32_t width,
                                   std::int32_t height, wl_array*) {
        ref_of(data).driver->on_toplevel_configure(ref_of(data).id, width, height);
    }
    static void toplevel_close(void* data, xdg_toplevel*) {
        ref_of(data).driver->on_close(ref_of(data).id);
    }
    static void popup_configure(void* data, xdg_popup*, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height) {
        ref_of(data).driver->on_popup_configure(ref_of(data).id, x, y, width, height);
    }
    static void popup_done(void* data, xdg_popup*) {
        ref_of(data).driver->on_popup_done(ref_of(data).id);
    }
    static void decoration_configure(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
        ref_of(data).driver->on_decoration_mode(ref_of(data).id, mode);
    }
};

namespace {

const xdg_surface_listener surface_listener = {.configure = SurfaceEvents::surface_configure};

// Later versions' events; the driver binds a version without them.
void toplevel_bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}
void popup_repositioned(void*, xdg_popup*, std::uint32_t) {}

const xdg_toplevel_listener toplevel_listener = {.configure = SurfaceEvents::toplevel_configure,
                                                 .close = SurfaceEvents::toplevel_close,
                                                 .configure_bounds = toplevel_bounds,
                                                 .wm_capabilities = toplevel_capabilities};

const xdg_popup_listener popup_listener = {.configure = SurfaceEvents::popup_configure,
                                           .popup_done = SurfaceEvents::popup_done,
                                           .repositioned = popup_repositioned};

const zxdg_toplevel_decoration_v1_listener decoration_listener = {
    .configure = SurfaceEvents::decoration_configure};

xdg_toplevel_resize_edge resize_edge(std::uint8_t edges) {
    switch (edges) {
    case edge_top:
        return XDG_TOPLEVEL_RESIZE_EDGE_TOP;
    case edge_bottom:
        return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
    case edge_left:
        return XDG_TOPLEVEL_RESIZE_EDGE_LEFT;
    case edge_right:
        return XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
    case edge_top | edge_left:
        return XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT;
    case edge_top | edge_right:
        return XDG_TOPLEVEL_RESIZE_EDGE_TOP_RIGHT;
    case edge_bottom | edge_left:
        return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_LEFT;
    case edge_bottom | edge_right:
        return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT;
    default:
        return XDG_TOPLEVEL_RESIZE_EDGE_NONE;
    }
}

} // namespace

SurfaceId WaylandDriver::create_surface(const SurfaceSpec& spec) {
    SurfaceId id = no_surface;
    Surface& surface = m_surfaces.add(id);
    surface.ref = SurfaceRef{this, id};
    surface.spec = spec;
    // Until the compositor says otherwise, it decorates a frame if it can.
    surface.host_decorated = spec.kind == SurfaceKind::frame && m_decorations;
    resize(surface, std::max(spec.rect.width, 1), std::max(spec.rect.height, 1));
    return id;
}

bool WaylandDriver::resize(Surface& surface, int width, int height) {
    if (surface.framebuffer.width == width && surface.framebuffer.height == height)
        return false;
    surface.spec.rect.width = width;
    surface.spec.rect.height = height;
    surface.framebuffer.resize(width, height);
    surface.presented = surface.attached = false;
    surface.logical_width = m_scale.length_to_logical(width);
    surface.logical_height = m_scale.length_to_logical(height);
    return true;
}

void WaylandDriver::destroy_surface(SurfaceId id) {
    Surface* surface = find(id);
    if (!surface)
        return;
    // Pop-ups of this surface cannot outlive it.
    for (auto& [other_id, other] : m_surfaces)
        if (other.spec.owner == id && other.popup)
            take_role(other);
    take_role(*surface);
    m_surfaces.remove(id);
    m_events.forget_surface(id);
    if (m_keyboard.focus == id)
        m_keyboard.focus = no_surface;
    if (m_pointer.focus == id)
        m_pointer.focus = no_surface;
}

void WaylandDriver::show_surface(SurfaceId id, bool visible) {
    Surface* surface = find(id);
    if (!surface || surface->visible == visible || lost())
        return;
    surface->visible = visible;
    if (visible)
        give_role(*surface);
    else
        take_role(*surface);
}

void WaylandDriver::give_role(Surface& surface) {
    // A fresh wl_surface each time: one that had a buffer may not take a role again.
    surface.surface.reset(wl_compositor_create_surface(m_compositor.get()));
    surface.xdg.reset(xdg_wm_base_get_xdg_surface(m_wm_base.get(), surface.surface.get()));
    xdg_surface_add_listener(surface.xdg.get(), &surface_listener, &surface.ref);
    surface.configured = surface.configure_due = surface.dismissed = false;
    watch_scale(surface);
    if (surface.spec.kind == SurfaceKind::popup) {
        if (!make_popup(surface)) {
            take_role(surface);
            return;
        }
    } else {
        make_toplevel(surface);
    }
    wl_surface_commit(surface.surface.get());
}

// A pull-down: an xdg_popup over its owner, grabbing the seat; false without a shown owner.
bool WaylandDriver::make_popup(Surface& surface) {
    const SurfaceSpec& spec = surface.spec;
    const Surface* parent = find(spec.owner);
    assert(parent && parent->xdg && "a pull-down is shown over a window that is shown");
    if (!parent || !parent->xdg)
        return false;
    // Where the window manager put it, as seen from the parent; anchored to the rectangle
    // it opens from, so that a compositor that must move it keeps it by its title.
    // The compositor places it in its own units, the output's scale fewer than ours.
    const Rect& origin = parent->spec.rect;
    const Rect place = to_host(
        Rect{spec.rect.x - origin.x, spec.rect.y - origin.y, spec.rect.width, spec.rect.height});
    Rect anchor = spec.anchor.empty()
                      ? Rect{place.x, place.y, 1, 1}
                      : to_host(Rect{spec.anchor.x - origin.x, spec.anchor.y - origin.y,
                                     spec.anchor.width, spec.anchor.height});
    xdg_positioner* positioner = xdg_wm_base_create_positioner(m_wm_base.get());
    xdg_positioner_set_size(positioner, place.width, place.height);
    xdg_positioner_set_anchor_rect(positioner, anchor.x, anchor.y, std::max(anchor.width, 1),
                                   std::max(anchor.height, 1));
    const bool below = place.y >= anchor.y + anchor.height;
    if (below) {
        xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_BOTTOM_LEFT);
        xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
        xdg_positioner_set_offset(positioner, place.x - anchor.x,
                                  place.y - (anchor.y + anchor.height));
    } else {
        xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
        xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_TOP_RIGHT);
        xdg_positioner_set_offset(positioner, place.x - anchor.x,
                                  place.y + place.height - anchor.y);
    }
    xdg_positioner_set_constraint_adjustment(positioner,
                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    surface.popup.reset(xdg_surface_get_popup(surface.xdg.get(), parent->xdg.get(), positioner));
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(surface.popup.get(), &popup_listener, &surface.ref);
    // The grab makes it a menu: the pull-down has the keyboard, and a click anywhere
    // else takes it away.
    if (m_seat && m_input_serial)
        xdg_popup_grab(surface.popup.get(), m_seat.get(), m_input_serial);
    return true;
}

// A frame, a dialog or the message box: an xdg_toplevel, decorated by the compositor where it
// offers decorations and the surface is a frame.
void WaylandDriver::make_toplevel(Surface& surface) {
    const SurfaceSpec& spec = surface.spec;
    surface.toplevel.reset(xdg_surface_get_toplevel(surface.xdg.get()));
    xdg_toplevel_add_listener(surface.toplevel.get(), &toplevel_listener, &surface.ref);
    xdg_toplevel_set_title(surface.toplevel.get(), spec.title.c_str());
    xdg_toplevel_set_app_id(surface.toplevel.get(), app_id);
    if (spec.kind == SurfaceKind::dialog) {
        // The owner's child: compositors keep it above the owner, floating and centred,
        // at the size the dialog has.
        if (const Surface* owner = find(spec.owner); owner && owner->toplevel)
            xdg_toplevel_set_parent(surface.toplevel.get(), owner->toplevel.get());
        keep_size(surface);
    }
    // The compositor's title bar for a frame; dialogs draw their own title.
    if (m_decorations) {
        surface.decoration.reset(zxdg_decoration_manager_v1_get_toplevel_decoration(
            m_decorations.get(), surface.toplevel.get()));
        zxdg_toplevel_decoration_v1_add_listener(surface.decoration.get(), &decoration_listener,
                                                 &surface.ref);
        zxdg_toplevel_decoration_v1_set_mode(surface.decoration.get(),
                                             spec.kind == SurfaceKind::frame
                                                 ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                 : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
}

// A dialog keeps the size the window manager gives it.
void WaylandDriver::keep_size(Surface& surface) {
    const Rect size = to_host(Rect{0, 0, surface.spec.rect.width, surface.spec.rect.height});
    xdg_toplevel_set_min_size(surface.toplevel.get(), size.width, size.height);
    xdg_toplevel_set_max_size(surface.toplevel.get(), size.width, size.height);
}

void WaylandDriver::take_role(Surface& surface) {
    surface.decoration.reset();
    surface.fractional_scale.reset();
    surface.viewport.reset();
    surface.outputs.clear();
    surface.preferred_per_120 = 0;
    surface.popup.reset();
    surface.toplevel.reset();
    surface.xdg.reset();
    surface.surface.reset();
    surface.buffers.clear();
    surface.configured = surface.configure_due = surface.dismissed = false;
    surface.attached = false;
}

void WaylandDriver::on_toplevel_configure(SurfaceId id, int width, int height) {
    if (Surface* surface = find(id)) {
        surface->asked_width = width;
        surface->asked_height = height;
    }
}

void WaylandDriver::on_popup_configure(SurfaceId id, int x, int y, int width, int height) {
    Surface* surface = find(id);
    if (!surface)
        return;
    if (const Surface* parent = find(surface->spec.owner)) {
        surface->spec.rect.x = parent->spec.rect.x + m_scale.to_device(x);
        surface->spec.rect.y = parent->spec.rect.y + m_scale.to_device(y);
    }
    (void)width;
    (void)height;
}

void WaylandDriver::on_decoration_mode(SurfaceId id, std::uint32_t mode) {
    Surface* surface = find(id);
    if (!surface || surface->spec.kind != SurfaceKind::frame)
        return;
    const bool decorated = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
    if (decorated != surface->host_decorated) {
        surface->host_decorated = decorated;
        surface->decoration_changed = true;
    }
}

bool WaylandDriver::host_decorates(SurfaceId id) const {
    if (id == no_surface)
        return m_decorations != nullptr;
    const Surface* surface = find(id);
    return surface && surface->host_decorated;
}

void WaylandDriver::begin_move(SurfaceId id) {
    const Surface* surface = find(id);
    if (surface && surface->toplevel && m_seat && m_input_serial && !lost())
        xdg_toplevel_move(surface->toplevel.get(), m_seat.get(), m_input_serial);
}

void WaylandDriver::begin_resize(SurfaceId id, std::uint8_t edges) {
    const Surface* surface = find(id);
    const xdg_toplevel_resize_edge edge = resize_edge(edges);
    if (surface && surface->toplevel && m_seat && m_input_serial &&
        edge != XDG_TOPLEVEL_RESIZE_EDGE_NONE && !lost())
        xdg_toplevel_resize(surface->toplevel.get(), m_seat.get(), m_input_serial, edge);
}

void WaylandDriver::on_configure(SurfaceId id, std::uint32_t serial) {
    Surface* surface = find(id);
    if (!surface || !surface->xdg || surface->dismissed)
        return;
    // A compositor may configure a pull-down and dismiss it in one go (wlroots does when the
    // keyboard goes to another window), and then takes its xdg_surface for one without a role:
    // an ack or a commit on it would be a protocol error. The ack waits until the popup_done
    // that may follow it has been dispatched.
    if (surface->popup) {
        surface->configure_due = true;
        surface->configure_serial = serial;
        return;
    }
    xdg_surface_ack_configure(surface->xdg.get(), serial);
    surface->configured = true;
    Framebuffer& picture = surface->framebuffer;
    const bool sized = surface->spec.kind == SurfaceKind::frame && surface->asked_width > 0 &&
                       surface->asked_height > 0;
    if (sized) {
        surface->logical_width = surface->asked_width;
        surface->logical_height = surface->asked_height;
    }
    const int width = m_scale.to_device(surface->asked_width);
    const int height = m_scale.to_device(surface->asked_height);
    if (surface->decoration_changed) {
        // The picture has the wrong decoration: the window manager paints the frame anew
        // (with its own title bar or without, at the size that comes with the change) before
        // anything is shown.
        surface->decoration_changed = false;
        surface->presented = surface->attached = false;
        Event change{.type = EventType::decorations, .surface = id};
        if (sized) {
            resize(*surface, width, height);
            change.width = width;
            change.height = height;
        }
        push(change);
        push(Event{.type = EventType::exposed, .surface = id});
        return;
    }
    // Only a frame's size is the compositor's to choose; zero leaves it to us.
    if (sized && resize(*surface, width, height)) {
        push(Event{.type = EventType::resized, .surface = id, .width = width, .height = height});
        push(Event{.type = EventType::exposed, .surface = id});
        return;
    }
    // The first picture goes up whole; later configures only need the commit.
    if (surface->presented && !surface->attached && painted_at_scale(*surface))
        attach(*surface, Rect{0, 0, picture.width, picture.height});
    else
        wl_surface_commit(surface->surface.get());
}

bool WaylandDriver::settle_popups() {
    // The acks and the first pictures leave together and at once: sway 1.7 dismisses a
    // pull-down that loses the keyboard, and an ack or a commit that reaches it afterwards
    // ends the connection. The pictures are made first, and whatever the compositor sent
    // meanwhile is read before anything is said, so that as little time as can be lies
    // between the look for a popup_done and the requests that it would forbid.
    struct Due {
        Surface* surface;
        ShmBuffer* picture; // its first picture, or none for a commit alone
    };
    std::vector<Due> due;
    bool looked = false;
    for (;;) {
        due.clear();
        for (auto& [id, surface] : m_surfaces)
            if (std::exchange(surface.configure_due, false) && surface.xdg && surface.popup &&
                !surface.dismissed)
                due.push_back(Due{&surface, first_picture(surface)});
        if (due.empty())
            return true;
        if (!std::exchange(looked, true) && !read_arrived())
            return false;
        for (const Due& d : due) {
            Surface& surface = *d.surface;
            if (surface.dismissed)
                continue;
            xdg_surface_ack_configure(surface.xdg.get(), surface.configure_serial);
            surface.configured = true;
            if (d.picture)
                show(surface, *d.picture,
                     Rect{0, 0, surface.framebuffer.width, surface.framebuffer.height});
            else
                wl_surface_commit(surface.surface.get());
        }
        // A failure shows at the next flush.
        wl_display_flush(m_display.get());
    }
}

ShmBuffer* WaylandDriver::first_picture(Surface& surface) {
    if (!surface.presented || surface.attached || !painted_at_scale(surface))
        return nullptr;
    const Framebuffer& picture = surface.framebuffer;
    return surface.buffers.next(m_shm.get(), picture, Rect{0, 0, picture.width, picture.height},
                                m_scale.buffer_length(picture.width),
                                m_scale.buffer_length(picture.height));
}

void WaylandDriver::on_close(SurfaceId id) {
    push(Event{.type = EventType::close_request, .surface = id});
}

void WaylandDriver::on_popup_done(SurfaceId id) {
    if (Surface* surface = find(id)) {
        surface->dismissed = true;
        surface->configure_due = false;
    }
    push(Event{.type = EventType::popup_dismissed, .surface = id});
}

void WaylandDriver::set_title(SurfaceId id, std::string_view utf8) {
    Surface* surface = find(id);
    if (!surface)
        return;
    surface->spec.title = utf8;
    if (surface->toplevel && !lost())
        xdg_toplevel_set_title(surface->toplevel.get(), surface->spec.title.c_str());
}

void WaylandDriver::move_surface(SurfaceId id, const Rect& screen_rect) {
    Surface* surface = find(id);
    if (!surface)
        return;
    const int width = std::max(screen_rect.width, 1), height = std::max(screen_rect.height, 1);
    surface->spec.rect.x = screen_rect.x;
    surface->spec.rect.y = screen_rect.y;
    if (resize(*surface, width, height) && surface->toplevel &&
        surface->spec.kind == SurfaceKind::dialog && !lost())
        keep_size(*surface);
}

Rect WaylandDriver::surface_rect(SurfaceId id) const {
    const Surface* surface = find(id);
    return surface ? surface->spec.rect : Rect{};
}

Framebuffer& WaylandDriver::framebuffer(SurfaceId id) {
    Surface* surface = find(id);
    // Once the display is gone the driver makes no surfaces, and the window manager may still
    // paint a window it made meanwhile: the empty framebuffer.
    assert((surface || lost()) && "framebuffer: no such surface");
    return surface ? surface->framebuffer : core::no_framebuffer();
}

void WaylandDriver::present(SurfaceId id, const Rect& dirty) {
    Surface* surface = find(id);
    if (!surface)
        return;
    surface->presented = true;
    surface->picture_scale = m_scale;
    if (surface->surface && surface->configured && !surface->dismissed && !lost())
        attach(*surface, dirty);
}

void WaylandDriver::attach(Surface& surface, const Rect& dirty) {
    const Framebuffer& picture = surface.framebuffer;
    const Rect changed = intersect(dirty, Rect{0, 0, picture.width, picture.height});
    if (changed.empty())
        return;
    // A picture of another density waits for the one the window manager paints next.
    if (!painted_at_scale(surface))
        return;
    ShmBuffer* buffer =
        surface.buffers.next(m_shm.get(), picture, changed, m_scale.buffer_length(picture.width),
                             m_scale.buffer_length(picture.height));
    if (buffer)
        show(surface, *buffer, changed);
}

void WaylandDriver::show(Surface& surface, ShmBuffer& buffer, const Rect& changed) {
    const Framebuffer& picture = surface.framebuffer;
    wl_surface_set_buffer_scale(surface.surface.get(), m_scale.buffer_scale());
    if (surface.viewport) {
        if (m_scale.fractional)
            wp_viewport_set_destination(surface.viewport.get(),
                                        m_scale.length_to_logical(picture.width),
                                        m_scale.length_to_logical(picture.height));
        else
            wp_viewport_set_destination(surface.viewport.get(), -1, -1);
    }
    wl_surface_attach(surface.surface.get(), buffer.buffer(), 0, 0);
    wl_surface_damage_buffer(surface.surface.get(), changed.x, changed.y, changed.width,
                             changed.height);
    wl_surface_commit(surface.surface.get());
    surface.attached = true;
}

} // namespace pm::driver::wayland

// The server's events in the driver's terms, translated here and nowhere else.
#include "driver/x11/x11_state.h"
#include "driver/xkb/xkb_keys.h"

#include <cstdlib>
#include <cstring>

#include "driver/x11/xkb_protocol.h"
#include <xcb/shm.h>

namespace pm::driver::x11 {

namespace {

// Sequence numbers grow by one per request and wrap; events carry their low 16 bits. Whether
// the server made the event before it read the request.
bool before(std::uint16_t event_sequence, std::uint32_t request) {
    return static_cast<std::int16_t>(event_sequence - static_cast<std::uint16_t>(request)) < 0;
}

std::uint8_t pointer_mods(std::uint16_t state) {
    std::uint8_t mods = mod_none;
    if (state & XCB_MOD_MASK_SHIFT)
        mods |= mod_shift;
    if (state & XCB_MOD_MASK_CONTROL)
        mods |= mod_ctrl;
    if (state & XCB_MOD_MASK_1)
        mods |= mod_alt;
    return mods;
}

// What every XKB event begins with.
struct XkbEventHead {
    std::uint8_t response_type;
    std::uint8_t xkb_type;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t device;
};

constexpr std::uint8_t bad_window = 3, bad_drawable = 9;
constexpr const char* destroyed_by_another =
    "a window of the program was destroyed by another program";

} // namespace

void X11Driver::translate(const xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7F;
    if (m_keyboard.xkb_event_base && type == m_keyboard.xkb_event_base)
        return translate_xkb(event);
    if (m_shm && type == m_shm_event_base + XCB_SHM_COMPLETION) {
        const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
        if (Surface* surface = find(surface_of(done->drawable)))
            surface->shm_busy = false;
        return;
    }
    switch (type) {
    case 0: {
        // Requests for a window another client destroyed; other errors change nothing the
        // program relies on.
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
        if ((error->error_code == bad_window || error->error_code == bad_drawable) &&
            surface_of(error->resource_id) != no_surface)
            lose(destroyed_by_another);
        break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        on_key(reinterpret_cast<const xcb_key_press_event_t*>(event), type == XCB_KEY_PRESS);
        break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        on_button(reinterpret_cast<const xcb_button_press_event_t*>(event),
                  type == XCB_BUTTON_PRESS);
        break;
    case XCB_MOTION_NOTIFY:
        on_motion(reinterpret_cast<const xcb_motion_notify_event_t*>(event));
        break;
    case XCB_EXPOSE:
        on_expose(reinterpret_cast<const xcb_expose_event_t*>(event));
        break;
    case XCB_CONFIGURE_NOTIFY:
        on_configure(reinterpret_cast<const xcb_configure_notify_event_t*>(event));
        break;
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (Surface* surface = find(surface_of(reparent->window)))
            surface->reparented = reparent->parent != m_screen->root;
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        Surface* surface = find(surface_of(map->window));
        if (!surface || !surface->visible || surface->mapped)
            break;
        surface->mapped = true;
        if (surface->reparented)
            follow_position(surface_of(map->window));
        if (surface->picture_waiting) {
            surface->picture_waiting = false;
            put(*surface, {0, 0, surface->framebuffer.width, surface->framebuffer.height});
        }
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        // The window manager took it off the screen (minimised): pictures wait for its return.
        const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (Surface* surface = find(surface_of(unmap->window)); surface && m_window_manager)
            surface->mapped = false;
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (surface_of(destroyed->window) != no_surface) {
            lose(destroyed_by_another);
        } else if (destroyed->window == m_settings_owner) {
            find_settings_owner();
            follow_density();
        }
        break;
    }
    case XCB_CLIENT_MESSAGE:
        on_client_message(reinterpret_cast<const xcb_client_message_event_t*>(event));
        break;
    case XCB_PROPERTY_NOTIFY:
        on_property(reinterpret_cast<const xcb_property_notify_event_t*>(event));
        break;
    case XCB_FOCUS_IN: {
        note_focus_event(event);
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        const SurfaceId id = surface_of(focus->event);
        if (id == no_surface || focus->mode == XCB_NOTIFY_MODE_GRAB ||
            focus->mode == XCB_NOTIFY_MODE_UNGRAB || focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            break;
        m_x_focus = id;
        m_focus_left = false;
        if (m_away) {
            m_away = false;
            push(Event{.type = EventType::activated, .surface = id});
        }
        break;
    }
    case XCB_FOCUS_OUT:
        note_focus_event(event);
        on_focus_out(reinterpret_cast<const xcb_focus_out_event_t*>(event));
        break;
    case XCB_SELECTION_REQUEST:
        on_selection_request(reinterpret_cast<const xcb_selection_request_event_t*>(event));
        break;
    case XCB_SELECTION_NOTIFY:
        on_selection_notify(reinterpret_cast<const xcb_selection_notify_event_t*>(event));
        break;
    case XCB_SELECTION_CLEAR:
        on_selection_clear(reinterpret_cast<const xcb_selection_clear_event_t*>(event));
        break;
    default:
        break;
    }
}

void X11Driver::translate_xkb(const xcb_generic_event_t* event) {
    const auto* head = reinterpret_cast<const XkbEventHead*>(event);
    if (head->device != m_keyboard.device)
        return;
    switch (head->xkb_type) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
        if (notify->changed & XCB_XKB_NKN_DETAIL_KEYCODES)
            reload_keymap();
        break;
    }
    case XCB_XKB_MAP_NOTIFY:
        reload_keymap();
        break;
    case XCB_XKB_STATE_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        if (m_keyboard.state)
            xkb_state_update_mask(m_keyboard.state.get(), notify->baseMods, notify->latchedMods,
                                  notify->lockedMods,
                                  static_cast<xkb_layout_index_t>(notify->baseGroup),
                                  static_cast<xkb_layout_index_t>(notify->latchedGroup),
                                  static_cast<xkb_layout_index_t>(notify->lockedGroup));
        break;
    }
    default:
        break;
    }
}

void X11Driver::on_key(const xcb_key_press_event_t* event, bool pressed) {
    m_last_time = event->time;
    if (!m_keyboard.state)
        return;
    const xcb_keycode_t keycode = event->detail;
    // Detectable auto-repeat: a key held down comes as further presses, without releases.
    const bool repeat = pressed && m_keyboard.down[keycode];
    m_keyboard.down[keycode] = pressed;
    // The key's own change of the modifiers holds from its event on; XKB's notice of it,
    // which may come later, then says the same.
    if (!repeat)
        xkb_state_update_key(m_keyboard.state.get(), keycode, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    const xkb::KeyMeaning meaning = xkb::meaning_of(m_keyboard.state.get(), keycode);
    m_mods = meaning.mods;
    // Keys go out even without a surface of ours: the window manager routes them by its own
    // focus, not the server's. A character without a key of ours (a layout's own letters)
    // still goes out as text.
    const SurfaceId surface = surface_of(event->event);
    if (meaning.key != Key::none)
        push(Event{.type = pressed ? EventType::key_down : EventType::key_up,
                   .surface = surface,
                   .key = meaning.key,
                   .mods = meaning.mods,
                   .repeat = repeat,
                   .code = keycode});
    if (pressed && meaning.text)
        push(Event{.type = EventType::text,
                   .surface = surface,
                   .mods = meaning.mods,
                   .ch = meaning.text,
                   .code = keycode});
}

void X11Driver::on_button(const xcb_button_press_event_t* event, bool pressed) {
    m_last_time = event->time;
    if (pressed) {
        m_press_root_x = event->root_x;
        m_press_root_y = event->root_y;
    }
    if (m_drag) {
        // The driver's own move or resize has the pointer until the button is let go.
        if (!pressed)
            m_drag.reset();
        return;
    }
    const SurfaceId surface = surface_of(event->event);
    // Buttons 1 to 3 are left, middle and right; the wheel's are not the program's.
    if (surface == no_surface || event->detail < 1 || event->detail > 3)
        return;
    push(Event{
        .type = pressed ? EventType::pointer_down : EventType::pointer_up,
        .surface = surface,
        .x = event->event_x,
        .y = event->event_y,
        .button = event->detail,
        .mods = pointer_mods(event->state),
        .time_ms = event->time,
    });
}

void X11Driver::on_motion(const xcb_motion_notify_event_t* event) {
    m_last_time = event->time;
    if (m_drag)
        return follow_drag(event->root_x, event->root_y);
    const SurfaceId surface = surface_of(event->event);
    if (surface == no_surface)
        return;
    push(Event{.type = EventType::pointer_move,
               .surface = surface,
               .x = event->event_x,
               .y = event->event_y,
               .mods = pointer_mods(event->state)});
}

void X11Driver::on_expose(const xcb_expose_event_t* event) {
    // One report for a series of rectangles, at its last.
    if (event->count != 0)
        return;
    const SurfaceId id = surface_of(event->window);
    const Surface* surface = find(id);
    if (!surface || !surface->visible)
        return;
    if (surface->whole_picture_request && before(event->sequence, surface->whole_picture_request))
        return;
    push(Event{.type = EventType::exposed, .surface = id});
}

void X11Driver::on_configure(const xcb_configure_notify_event_t* event) {
    const SurfaceId id = surface_of(event->window);
    Surface* surface = find(id);
    if (!surface ||
        (surface->configure_request && before(event->sequence, surface->configure_request)))
        return;
    Rect& rect = surface->spec.rect;
    // A window manager's frame holds the window: only its own notices tell where on the
    // screen the window is.
    const bool synthetic = event->response_type & 0x80;
    if (synthetic || !surface->reparented) {
        if (event->x != rect.x || event->y != rect.y) {
            rect.x = event->x;
            rect.y = event->y;
            push(Event{.type = EventType::moved, .surface = id, .x = rect.x, .y = rect.y});
        }
    } else {
        follow_position(id);
    }
    // Only a frame's size is the host's to change.
    if (surface->spec.kind != SurfaceKind::frame || synthetic)
        return;
    Framebuffer& framebuffer = surface->framebuffer;
    if (event->width == framebuffer.width && event->height == framebuffer.height)
        return;
    rect.width = event->width;
    rect.height = event->height;
    framebuffer.resize(event->width, event->height);
    push(Event{
        .type = EventType::resized, .surface = id, .width = event->width, .height = event->height});
    push(Event{.type = EventType::exposed, .surface = id});
}

void X11Driver::on_client_message(const xcb_client_message_event_t* event) {
    if (event->type == m_atoms.manager && event->window == m_screen->root) {
        // A new settings manager: its settings from now on.
        if (event->data.data32[1] == m_atoms.xsettings_selection) {
            find_settings_owner();
            follow_density();
        }
        return;
    }
    if (event->type != m_atoms.wm_protocols || event->format != 32)
        return;
    const SurfaceId id = surface_of(event->window);
    const Surface* surface = find(id);
    if (!surface)
        return;
    const xcb_atom_t protocol = event->data.data32[0];
    if (protocol == m_atoms.net_wm_ping) {
        // Back to the root window, as the window manager's, to show the program answers.
        xcb_client_message_event_t pong = *event;
        pong.window = m_screen->root;
        xcb_send_event(m_connection.get(), 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&pong));
    } else if (protocol == m_atoms.wm_delete_window && surface->spec.kind != SurfaceKind::popup) {
        m_last_time = event->data.data32[1];
        push(Event{.type = EventType::close_request, .surface = id});
    }
}

void X11Driver::on_property(const xcb_property_notify_event_t* event) {
    if (event->window == m_screen->root) {
        if (event->atom == XCB_ATOM_RESOURCE_MANAGER)
            follow_density();
        else if (event->atom == m_atoms.net_supported)
            read_window_manager();
    } else if (event->window == m_settings_owner && event->atom == m_atoms.xsettings_settings) {
        follow_density();
    }
}

void X11Driver::on_focus_out(const xcb_focus_out_event_t* event) {
    // Grabs taken and let go (a global hot key, our own menu mode) and moves inside the
    // window say nothing of the program; a change of focus while a grab is on does.
    if (surface_of(event->event) == no_surface || event->mode == XCB_NOTIFY_MODE_GRAB ||
        event->mode == XCB_NOTIFY_MODE_UNGRAB || event->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
        event->detail == XCB_NOTIFY_DETAIL_POINTER)
        return;
    if (m_x_focus == surface_of(event->event))
        m_x_focus = no_surface;
    m_focus_left = true;
}

// A focus event the server sent after the driver's own SetInputFocus tells where the focus
// went from there; one sent before it tells nothing of that request.
void X11Driver::note_focus_event(const xcb_generic_event_t* event) {
    if (m_asked_focus != no_surface &&
        static_cast<std::int32_t>(event->full_sequence - m_asked_focus_request) >= 0)
        m_asked_focus = no_surface;
}

// The focus left a window of ours and no other of ours took it among the events read: where
// it is now, not where the events said it went, tells whether the program lost it.
void X11Driver::check_focus_left() {
    if (!m_focus_left)
        return;
    m_focus_left = false;
    if (m_x_focus != no_surface || m_away)
        return;
    xcb_connection_t* c = m_connection.get();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply)
        return;
    const SurfaceId now = surface_of(reply->focus);
    std::free(reply);
    if (now != no_surface) {
        m_x_focus = now;
        return;
    }
    m_away = true;
    // Keys held as the keyboard went come back without their releases.
    m_keyboard.down.reset();
    push(Event{.type = EventType::deactivated});
}

// Where the window stands on the screen inside the window manager's frame, which its own
// notices of a resize do not tell.
void X11Driver::follow_position(SurfaceId id) {
    Surface* surface = find(id);
    if (!surface)
        return;
    xcb_connection_t* c = m_connection.get();
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, surface->window, m_screen->root, 0, 0), nullptr);
    if (!reply)
        return;
    Rect& rect = surface->spec.rect;
    if (reply->dst_x != rect.x || reply->dst_y != rect.y) {
        rect.x = reply->dst_x;
        rect.y = reply->dst_y;
        push(Event{.type = EventType::moved, .surface = id, .x = rect.x, .y = rect.y});
    }
    std::free(reply);
}

// Reads the server's events, in order, until it has done reading the surface's segment.
void X11Driver::wait_for_shm(Surface& surface) {
    xcb_connection_t* c = m_connection.get();
    if (surface.shm_busy && xcb_flush(c) <= 0)
        surface.shm_busy = false;
    while (surface.shm_busy && !lost()) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (!event) {
            broken();
            break;
        }
        translate(event);
        std::free(event);
    }
    surface.shm_busy = false;
}

} // namespace pm::driver::x11

// The seat: pointer, keyboard and touch events in the driver's terms, translated here and
// nowhere else.
#include "driver/wayland/wayland_state.h"
#include "driver/xkb/xkb_keys.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace pm::driver::wayland {

namespace {

// The data pointer is the `this` that on_seat_capabilities gives to the three add_listener calls.
// It travels through libwayland as a void*, so what is passed there must stay a WaylandDriver* for
// this cast to hold.
WaylandDriver* driver_of(void* data) {
    return static_cast<WaylandDriver*>(data);
}

} // namespace

// The seat's pointer, keyboard and touch events, into the driver's handlers.
struct InputEvents {
    static void pointer_enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                              wl_fixed_t x, wl_fixed_t y) {
        driver_of(data)->on_pointer_enter(serial, surface, x, y);
    }
    static void pointer_leave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
        driver_of(data)->on_pointer_leave(surface);
    }
    static void pointer_motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        driver_of(data)->on_pointer_motion(x, y);
    }
    static void pointer_button(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time_ms,
                               std::uint32_t button, std::uint32_t state) {
        driver_of(data)->on_pointer_button(serial, time_ms, button, state);
    }
    static void keyboard_keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                                std::uint32_t size) {
        driver_of(data)->on_keymap(format, fd, size);
    }
    // The array of keys already held when the focus arrives is dropped, so a key pressed before
    // then gives no key_down here, though its release can still come as a key_up.
    static void keyboard_enter(void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface,
                               wl_array*) {
        driver_of(data)->on_keyboard_enter(serial, surface);
    }
    // The surface is not passed on: there is one keyboard focus, and on_keyboard_leave clears it
    // whichever surface is named.
    static void keyboard_leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        driver_of(data)->on_keyboard_leave();
    }
    static void keyboard_key(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t,
                             std::uint32_t key, std::uint32_t state) {
        driver_of(data)->on_key(serial, key, state);
    }
    static void keyboard_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                                   std::uint32_t latched, std::uint32_t locked,
                                   std::uint32_t group) {
        driver_of(data)->on_modifiers(depressed, latched, locked, group);
    }
    static void keyboard_repeat_info(void* data, wl_keyboard*, std::int32_t rate,
                                     std::int32_t delay) {
        driver_of(data)->on_repeat_info(rate, delay);
    }
    static void touch_down(void* data, wl_touch*, std::uint32_t serial, std::uint32_t time_ms,
                           wl_surface* surface, std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
        driver_of(data)->on_touch_down(serial, time_ms, surface, id, x, y);
    }
    static void touch_up(void* data, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t id) {
        driver_of(data)->on_touch_up(id);
    }
    static void touch_motion(void* data, wl_touch*, std::uint32_t, std::int32_t id, wl_fixed_t x,
                             wl_fixed_t y) {
        driver_of(data)->on_touch_motion(id, x, y);
    }
    static void touch_cancel(void* data, wl_touch*) { driver_of(data)->on_touch_cancel(); }
};

namespace {

// The wheel and axis events give the window manager nothing, but their slots still need functions:
// libwayland aborts the program when an event arrives for a null listener entry.
void pointer_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void pointer_frame(void*, wl_pointer*) {}
void pointer_axis_source(void*, wl_pointer*, std::uint32_t) {}
void pointer_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointer_axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void pointer_axis_value120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

// The pointer takes its version from the seat, which on_global binds at 5 at most, so
// axis_value120 (version 8) does not arrive at present. Raising that limit means filling an entry
// here for each event the newer version adds.
const wl_pointer_listener pointer_listener = {
    .enter = InputEvents::pointer_enter,
    .leave = InputEvents::pointer_leave,
    .motion = InputEvents::pointer_motion,
    .button = InputEvents::pointer_button,
    .axis = pointer_axis,
    .frame = pointer_frame,
    .axis_source = pointer_axis_source,
    .axis_stop = pointer_axis_stop,
    .axis_discrete = pointer_axis_discrete,
    .axis_value120 = pointer_axis_value120,
};

// repeat_info comes from version 4 on. With an older seat, repeat_rate and repeat_delay keep the
// values a Keyboard starts with.
const wl_keyboard_listener keyboard_listener = {
    .keymap = InputEvents::keyboard_keymap,
    .enter = InputEvents::keyboard_enter,
    .leave = InputEvents::keyboard_leave,
    .key = InputEvents::keyboard_key,
    .modifiers = InputEvents::keyboard_modifiers,
    .repeat_info = InputEvents::keyboard_repeat_info,
};

// Touch events are pushed as they arrive instead of being gathered up to the frame event, which
// suits a driver that follows one finger.
void touch_frame(void*, wl_touch*) {}
void touch_shape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void touch_orientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}

const wl_touch_listener touch_listener = {
    .down = InputEvents::touch_down,
    .up = InputEvents::touch_up,
    .motion = InputEvents::touch_motion,
    .frame = touch_frame,
    .cancel = InputEvents::touch_cancel,
    .shape = touch_shape,
    .orientation = touch_orientation,
};

// A zero it_value disarms a timerfd. Setting it also discards expirations not yet read, so a read
// in pump after a stop in the same round finds nothing (the descriptor does not block) and pushes
// no repeat.
void stop_timer(int fd) {
    const itimerspec off{};
    timerfd_settime(fd, 0, &off, nullptr);
}

// The names cursor themes (and libwayland-cursor's own fallback) give their resize cursors.
const char* cursor_name(std::uint8_t edges) {
    // The edges are a bit mask: a corner is two bits together. edge_none and combinations that are
    // no corner, such as top with bottom, fall through to the plain arrow.
    switch (edges) {
    case edge_top:
        return "top_side";
    case edge_bottom:
        return "bottom_side";
    case edge_left:
        return "left_side";
    case edge_right:
        return "right_side";
    case edge_top | edge_left:
        return "top_left_corner";
    case edge_top | edge_right:
        return "top_right_corner";
    case edge_bottom | edge_left:
        return "bottom_left_corner";
    case edge_bottom | edge_right:
        return "bottom_right_corner";
    default:
        return "left_ptr";
    }
}

// tv_nsec must stay below one second, so whole seconds are split off: 1500 ms becomes 1 s and
// 500000000 ns. The largest remainder, 999 ms, still fits a 32-bit long.
timespec milliseconds(int ms) {
    return timespec{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
}

} // namespace

// Each event carries the seat's full set of devices, not a change, so it is compared with the
// devices held: a new one is fetched and listened to, a missing one dropped, and a repeated
// announcement does nothing.
void WaylandDriver::on_seat_capabilities(std::uint32_t capabilities) {
    // Devices come and go with the seat (a virtual keyboard or pointer that disconnects).
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !m_pointer.device) {
        m_pointer.device.reset(wl_seat_get_pointer(m_seat.get()));
        wl_pointer_add_listener(m_pointer.device.get(), &pointer_listener, this);
    } else if (!pointer && m_pointer.device) {
        m_pointer = Pointer{};
    }
    const bool touch = capabilities & WL_SEAT_CAPABILITY_TOUCH;
    if (touch && !m_touch.device) {
        m_touch.device.reset(wl_seat_get_touch(m_seat.get()));
        wl_touch_add_listener(m_touch.device.get(), &touch_listener, this);
    } else if (!touch && m_touch.device) {
        // The cancel must come before the reset: it needs the touched surface to send pointer_up.
        // Otherwise a finger down when the device goes would leave the window manager with a
        // button held for good.
        on_touch_cancel();
        m_touch = Touch{};
    }
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !m_keyboard.device) {
        m_keyboard.device.reset(wl_seat_get_keyboard(m_seat.get()));
        wl_keyboard_add_listener(m_keyboard.device.get(), &keyboard_listener, this);
    } else if (!keyboard && m_keyboard.device) {
        // The timer belongs to the driver, not to Keyboard, so resetting the keyboard alone would
        // leave it running and waking pump for a key that is gone.
        stop_timer(m_repeat_fd);
        m_keyboard = Keyboard{};
    }
}

void WaylandDriver::on_pointer_enter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                                     wl_fixed_t y) {
    // A surface that is not one of m_surfaces gives no_surface: the position is still kept, but no
    // event goes out.
    m_pointer.focus = surface_of(surface);
    // wl_fixed_t counts 1/256ths of a surface unit. m_scale converts to the driver's pixels, and
    // the cast drops the fraction toward zero.
    m_pointer.x = static_cast<int>(m_scale.to_device(wl_fixed_to_double(x)));
    m_pointer.y = static_cast<int>(m_scale.to_device(wl_fixed_to_double(y)));
    // The serial must be stored before show_cursor, which sends it with the cursor. The compositor
    // leaves the cursor image undefined on entry until the client sets one, so it is set here each
    // time.
    m_pointer.enter_serial = serial;
    show_cursor(edge_none);
    if (m_pointer.focus != no_surface)
        push(Event{.type = EventType::pointer_move,
                   .surface = m_pointer.focus,
                   .x = m_pointer.x,
                   .y = m_pointer.y,
                   .mods = m_keyboard.mods});
}

// The theme loads every cursor it has, so it is read when the pointer first comes, not at
// start-up.
void WaylandDriver::show_cursor(std::uint8_t edges) {
    // A cursor surface takes whole scales only: the next one up from a fractional scale.
    const int cursor_scale = (m_scale.per_120 + 119) / 120;
    // With per_120 at 180 (a scale of 1.5) the line above gives 299 / 120 = 2; at 120 it gives 1.
    // The theme is loaded again when that number changes. A failed load leaves m_cursor_theme null
    // and is not tried again, since the second condition needs a theme.
    if (!m_cursor_theme_tried || (m_cursor_theme && cursor_scale != m_cursor_scale)) {
        m_cursor_theme_tried = true;
        m_cursor_scale = cursor_scale;
        // The size is 24 surface units in buffer pixels, so at scale 2 the theme is asked for
        // 48-pixel images.
        m_cursor_theme.reset(wl_cursor_theme_load(nullptr, 24 * cursor_scale, m_shm.get()));
        if (m_cursor_theme && !m_cursor_surface)
            m_cursor_surface.reset(wl_compositor_create_surface(m_compositor.get()));
    }
    // Recorded even when no cursor can be shown below, so that show_resize_pointer does not come
    // back here on each call with the same edges.
    m_pointer.resize_edges = edges;
    wl_cursor* cursor = m_cursor_theme
                            ? wl_cursor_theme_get_cursor(m_cursor_theme.get(), cursor_name(edges))
                            : nullptr;
    if (!cursor || cursor->image_count == 0 || !m_cursor_surface)
        return;
    // Only the first image is used, so an animated cursor stands still. Its buffer belongs to the
    // theme and must not be destroyed here.
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer)
        return;
    // The hotspot is in surface units while the image counts buffer pixels: a hotspot at pixel 14
    // with scale 2 is sent as 7. A serial other than that of the latest enter would make the
    // compositor ignore the request.
    wl_pointer_set_cursor(m_pointer.device.get(), m_pointer.enter_serial, m_cursor_surface.get(),
                          static_cast<std::int32_t>(image->hotspot_x) / m_cursor_scale,
                          static_cast<std::int32_t>(image->hotspot_y) / m_cursor_scale);
    // Scale, buffer and damage are pending state that the commit below applies together, so the
    // image is not shown at the wrong scale in between.
    wl_surface_set_buffer_scale(m_cursor_surface.get(), m_cursor_scale);
    wl_surface_attach(m_cursor_surface.get(), buffer, 0, 0);
    wl_surface_damage_buffer(m_cursor_surface.get(), 0, 0, static_cast<std::int32_t>(image->width),
                             static_cast<std::int32_t>(image->height));
    wl_surface_commit(m_cursor_surface.get());
}

// Only a leave for the surface in focus clears it, so one naming another surface does not undo a
// newer enter. The last position stays, and no event is sent.
void WaylandDriver::on_pointer_leave(wl_surface* surface) {
    if (surface_of(surface) == m_pointer.focus)
        m_pointer.focus = no_surface;
}

void WaylandDriver::on_pointer_motion(wl_fixed_t x, wl_fixed_t y) {
    // The position is kept even without a focus, because button events carry none and
    // on_pointer_button reports the one stored here.
    m_pointer.x = static_cast<int>(m_scale.to_device(wl_fixed_to_double(x)));
    m_pointer.y = static_cast<int>(m_scale.to_device(wl_fixed_to_double(y)));
    if (m_pointer.focus != no_surface)
        push(Event{.type = EventType::pointer_move,
                   .surface = m_pointer.focus,
                   .x = m_pointer.x,
                   .y = m_pointer.y,
                   .mods = m_keyboard.mods});
}

void WaylandDriver::on_pointer_button(std::uint32_t serial, std::uint32_t time_ms,
                                      std::uint32_t button, std::uint32_t state) {
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    // The serial is taken before the button is looked at, so a press of a button dropped below
    // counts as the latest input too. offer_text passes it on with the selection. A release leaves
    // it alone.
    if (pressed)
        m_input_serial = serial;
    int number = 0;
    switch (button) {
    case BTN_LEFT:
        number = 1;
        break;
    case BTN_MIDDLE:
        number = 2;
        break;
    case BTN_RIGHT:
        number = 3;
        break;
    default:
        return;
    }
    if (m_pointer.focus == no_surface)
        return;
    push(Event{.type = pressed ? EventType::pointer_down : EventType::pointer_up,
               .surface = m_pointer.focus,
               .x = m_pointer.x,
               .y = m_pointer.y,
               .button = number,
               .mods = m_keyboard.mods,
               .time_ms = time_ms});
}

void WaylandDriver::on_touch_down(std::uint32_t serial, std::uint32_t time_ms, wl_surface* surface,
                                  std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
    const SurfaceId touched = surface_of(surface);
    // One finger acts as the mouse. A second one is ignored while the first is down, and its
    // motion and release fall away later because their id differs from m_touch.id.
    if (m_touch.down || touched == no_surface)
        return;
    // A move or resize of our own title bar or border, and a pull-down's grab, go with it.
    m_input_serial = serial;
    m_touch.down = true;
    m_touch.id = id;
    m_touch.surface = touched;
    m_touch.x = static_cast<int>(m_scale.to_device(wl_fixed_to_double(x)));
    m_touch.y = static_cast<int>(m_scale.to_device(wl_fixed_to_double(y)));
    // The pointer comes to the point first, as a mouse's would, so that what follows the
    // pointer (a pull-down's item, the resize edges) knows where the finger is.
    for (const EventType type : {EventType::pointer_move, EventType::pointer_down})
        push(Event{.type = type,
                   .surface = touched,
                   .x = m_touch.x,
                   .y = m_touch.y,
                   .button = type == EventType::pointer_down ? 1 : 0,
                   .mods = m_keyboard.mods,
                   .time_ms = time_ms});
}

void WaylandDriver::on_touch_motion(std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
    // The window manager may have removed the surface under the finger. The touch then stays down
    // but silent until its release.
    if (!m_touch.down || id != m_touch.id || !find(m_touch.surface))
        return;
    m_touch.x = static_cast<int>(m_scale.to_device(wl_fixed_to_double(x)));
    m_touch.y = static_cast<int>(m_scale.to_device(wl_fixed_to_double(y)));
    push(Event{.type = EventType::pointer_move,
               .surface = m_touch.surface,
               .x = m_touch.x,
               .y = m_touch.y,
               .mods = m_keyboard.mods});
}

void WaylandDriver::on_touch_up(std::int32_t id) {
    if (!m_touch.down || id != m_touch.id)
        return;
    // Cleared before the surface is looked up: if the window has gone in the meantime, the touch
    // must still end, or on_touch_down would refuse later ones. The release reports the last
    // position, since the compositor sends none with it.
    m_touch.down = false;
    if (find(m_touch.surface))
        push(Event{.type = EventType::pointer_up,
                   .surface = m_touch.surface,
                   .x = m_touch.x,
                   .y = m_touch.y,
                   .button = 1,
                   .mods = m_keyboard.mods});
}

// The compositor took the touch for itself (a gesture of its own): the button comes up away
// from every window, so that nothing is chosen or pressed by it.
void WaylandDriver::on_touch_cancel() {
    // A cancel covers the whole touch sequence and so has no id. With no finger down, as when
    // on_seat_capabilities calls this for an idle device, there is no button to bring up.
    if (!m_touch.down)
        return;
    m_touch.down = false;
    if (find(m_touch.surface))
        push(Event{.type = EventType::pointer_up,
                   .surface = m_touch.surface,
                   .x = -1,
                   .y = -1,
                   .button = 1,
                   .mods = m_keyboard.mods});
}

// The descriptor is this handler's to close, and each path does so. Any failure leaves the earlier
// keymap and state in use; if there was none, on_key drops keys.
void WaylandDriver::on_keymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !m_xkb) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, so it can be closed before the text is read.
    close(fd);
    if (text == MAP_FAILED)
        return;
    Owned<xkb_keymap> keymap(xkb_keymap_new_from_string(m_xkb.get(), static_cast<const char*>(text),
                                                        XKB_KEYMAP_FORMAT_TEXT_V1,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS));
    // The compiled keymap keeps nothing of the text, so the mapping can go whether or not
    // compiling worked.
    munmap(text, size);
    if (!keymap)
        return;
    // The state holds its own reference to the keymap. It starts with no modifiers set; the next
    // on_modifiers fills them in.
    m_keyboard.state.reset(xkb_state_new(keymap.get()));
    m_keyboard.keymap = std::move(keymap);
}

// When the focus moves between two of our windows, the leave sets `left` and an enter dispatched
// in the same round clears it before pump looks, so neither deactivated nor activated is sent. If
// pump does find it set, it sends deactivated and sets `away`, and the next enter answers with
// activated.
void WaylandDriver::on_keyboard_enter(std::uint32_t, wl_surface* surface) {
    m_keyboard.focus = surface_of(surface);
    m_keyboard.left = false;
    if (m_keyboard.away) {
        m_keyboard.away = false;
        push(Event{.type = EventType::activated, .surface = m_keyboard.focus});
    }
}

void WaylandDriver::on_keyboard_leave() {
    m_keyboard.focus = no_surface;
    m_keyboard.left = true;
    // The release of a held key goes to whoever has the focus next, so the repeat has to end here.
    m_keyboard.repeating = 0;
    stop_timer(m_repeat_fd);
}

void WaylandDriver::on_modifiers(std::uint32_t depressed, std::uint32_t latched,
                                 std::uint32_t locked, std::uint32_t group) {
    xkb_state* state = m_keyboard.state.get();
    if (!state)
        return;
    // The compositor has already worked out the masks, so they are set whole; key presses are not
    // fed into the state as well, which would count modifiers twice. The group goes in as the
    // locked layout.
    xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
    // Kept for pointer and touch events, which carry no modifiers of their own; push_key takes
    // them from the key's meaning instead.
    m_keyboard.mods = xkb::modifiers_of(state);
}

// The rate is in keys per second, the delay in milliseconds, and a rate of 0 turns repeating off.
// A timer already running is not touched: new values count from the next key press.
void WaylandDriver::on_repeat_info(int rate, int delay) {
    m_keyboard.repeat_rate = rate;
    m_keyboard.repeat_delay = delay;
}

void WaylandDriver::on_key(std::uint32_t serial, std::uint32_t key, std::uint32_t state) {
    if (!m_keyboard.keymap)
        return;
    // Wayland numbers keys as the kernel does; xkb's keycodes are those plus 8.
    const std::uint32_t keycode = key + 8;
    const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (pressed) {
        m_input_serial = serial;
        push_key(EventType::key_down, keycode);
        if (m_keyboard.repeat_rate > 0 &&
            xkb_keymap_key_repeats(m_keyboard.keymap.get(), keycode)) {
            // The latest repeating key takes over the one timer. A key that does not repeat, such
            // as Shift, leaves the earlier key going.
            m_keyboard.repeating = keycode;
            // The interval comes first, then the first expiry: a rate of 25 and a delay of 600
            // give 40 ms between repeats after an initial 600 ms.
            const itimerspec timer{milliseconds(1000 / m_keyboard.repeat_rate),
                                   milliseconds(m_keyboard.repeat_delay)};
            timerfd_settime(m_repeat_fd, 0, &timer, nullptr);
        }
    } else {
        // Only the repeating key's release stops the timer: press A, press B, release A, and B
        // goes on repeating.
        if (m_keyboard.repeating == keycode) {
            m_keyboard.repeating = 0;
            stop_timer(m_repeat_fd);
        }
        push_key(EventType::key_up, keycode);
    }
}

// pump calls this for each expiry it reads, up to 8 a round. The key is looked up afresh each
// time, so a modifier pressed during the repeat changes what it types.
void WaylandDriver::push_repeat() {
    if (m_keyboard.repeating)
        push_key(EventType::key_down, m_keyboard.repeating, true);
}

// One press can give two events, the key first and then its text. The code in both is xkb's
// number, 8 above the kernel's: the A key, 30 there, goes out as 38.
void WaylandDriver::push_key(EventType type, std::uint32_t keycode, bool repeat) {
    const xkb::KeyMeaning meaning = xkb::meaning_of(m_keyboard.state.get(), keycode);
    // Keys go out even without a surface of ours: the window manager routes them by its own
    // focus, not the compositor's. A character without a key of ours (a layout's own
    // letters) still goes out as text.
    if (meaning.key != Key::none)
        push(Event{.type = type,
                   .surface = m_keyboard.focus,
                   .key = meaning.key,
                   .mods = meaning.mods,
                   .repeat = repeat,
                   .code = keycode});
    // A release types nothing. Text from a repeat looks like any other, as the repeat flag goes
    // only with the key event.
    if (type == EventType::key_down && meaning.text)
        push(Event{.type = EventType::text,
                   .surface = m_keyboard.focus,
                   .mods = meaning.mods,
                   .ch = meaning.text,
                   .code = keycode});
}

void WaylandDriver::show_resize_pointer(SurfaceId id, std::uint8_t edges) {
    // The no_surface test matters because the focus is no_surface too when the pointer is over
    // none of our windows, and the two would match. Unchanged edges are skipped to spare a cursor
    // commit.
    if (m_pointer.device && m_pointer.focus == id && id != no_surface &&
        m_pointer.resize_edges != edges && !lost())
        show_cursor(edges);
}

} // namespace pm::driver::wayland

// The Wayland driver's state: the connection and its globals, the seat's keyboard and
// pointer, and one wl_surface per surface with its buffers and its xdg role. Only this folder
// sees Wayland.
#pragma once

#include "driver/core/event_queue.h"
#include "driver/core/one_at_a_time.h"
#include "driver/core/quit_signals.h"
#include "driver/core/surface_table.h"
#include "driver/driver.h"
#include "driver/wayland/shm_buffers.h"
#include "driver/wayland/surface_scale.h"
#include "driver/wayland/wayland_selections.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace pm::driver::wayland {

// Gives back a protocol object or library handle.
struct Release {
    void operator()(wl_display* p) const { wl_display_disconnect(p); }
    void operator()(wl_registry* p) const { wl_registry_destroy(p); }
    void operator()(wl_compositor* p) const { wl_compositor_destroy(p); }
    void operator()(wl_shm* p) const { wl_shm_destroy(p); }
    void operator()(wl_seat* p) const { wl_seat_destroy(p); }
    void operator()(wl_output* p) const {
        if (wl_output_get_version(p) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(p);
        else
            wl_output_destroy(p);
    }
    void operator()(wl_surface* p) const { wl_surface_destroy(p); }
    void operator()(wl_keyboard* p) const { wl_keyboard_destroy(p); }
    void operator()(wl_pointer* p) const { wl_pointer_destroy(p); }
    void operator()(wl_touch* p) const {
        if (wl_touch_get_version(p) >= WL_TOUCH_RELEASE_SINCE_VERSION)
            wl_touch_release(p);
        else
            wl_touch_destroy(p);
    }
    void operator()(wl_cursor_theme* p) const { wl_cursor_theme_destroy(p); }
    void operator()(xdg_wm_base* p) const { xdg_wm_base_destroy(p); }
    void operator()(xdg_surface* p) const { xdg_surface_destroy(p); }
    void operator()(xdg_toplevel* p) const { xdg_toplevel_destroy(p); }
    void operator()(xdg_popup* p) const { xdg_popup_destroy(p); }
    void operator()(zxdg_decoration_manager_v1* p) const { zxdg_decoration_manager_v1_destroy(p); }
    void operator()(zxdg_toplevel_decoration_v1* p) const {
        zxdg_toplevel_decoration_v1_destroy(p);
    }
    void operator()(wp_viewporter* p) const { wp_viewporter_destroy(p); }
    void operator()(wp_viewport* p) const { wp_viewport_destroy(p); }
    void operator()(wp_fractional_scale_manager_v1* p) const {
        wp_fractional_scale_manager_v1_destroy(p);
    }
    void operator()(wp_fractional_scale_v1* p) const { wp_fractional_scale_v1_destroy(p); }
    void operator()(xkb_context* p) const { xkb_context_unref(p); }
    void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
    void operator()(xkb_state* p) const { xkb_state_unref(p); }
};
template <typename T> using Owned = std::unique_ptr<T, Release>;

// The seat's keyboard: the compositor's keymap, its state, and the key that repeats.
struct Keyboard {
    Owned<wl_keyboard> device;
    Owned<xkb_keymap> keymap;
    Owned<xkb_state> state;
    SurfaceId focus = no_surface;
    // The keyboard left a surface of ours; when no other one has it once the compositor's
    // events are read (it sends the leave and the next enter together), another program has.
    bool left = false;
    bool away = false; // another program has had the keyboard since it left
    std::uint8_t mods = mod_none;
    int repeat_rate = 25;        // per second; 0: keys do not repeat
    int repeat_delay = 600;      // milliseconds
    std::uint32_t repeating = 0; // the xkb keycode held down, 0 for none
};

struct Pointer {
    Owned<wl_pointer> device;
    SurfaceId focus = no_surface;
    int x = 0, y = 0;
    std::uint32_t enter_serial = 0;        // what setting the cursor needs
    std::uint8_t resize_edges = edge_none; // what the cursor shows: a resize, or the arrow
};

// The seat's touch screen. The first finger down acts as the left button where it touches,
// until it lifts; fingers that come while it is down are not followed.
struct Touch {
    Owned<wl_touch> device;
    bool down = false;
    std::int32_t id = 0;            // the finger's, while down
    SurfaceId surface = no_surface; // where it went down: its motion is in that surface's units
    int x = 0, y = 0;
};

class WaylandDriver;
// The protocol's listeners, a group in each file, and the one way into the driver's handlers.
struct RegistryEvents;
struct OutputEvents;
struct SurfaceEvents;
struct InputEvents;

// What a surface's role objects carry to their callbacks.
struct SurfaceRef {
    WaylandDriver* driver = nullptr;
    SurfaceId id = no_surface;
};

// An output as it announces itself; `name` is its name in the registry.
struct Output {
    WaylandDriver* driver = nullptr;
    std::uint32_t name = 0;
    Owned<wl_output> output;
    int scale = 1;
    int pending_scale = 1; // until the output's done
    Rect mode{};
    bool announced = false; // its first done came
};

class WaylandDriver final : public Driver {
  public:
    WaylandDriver() = default;
    ~WaylandDriver() override;
    // Binds the globals and waits for the first output and the seat; false and `error` when
    // the display cannot be opened or the compositor lacks what the driver needs. A
    // connection that breaks once open leaves the driver lost, with display_lost for its
    // first event.
    bool connect(std::string& error);

    std::string_view name() const override { return "wayland"; }
    Rect screen() const override;
    int dots_per_inch(SurfaceId id) const override;

    SurfaceId create_surface(const SurfaceSpec& spec) override;
    void destroy_surface(SurfaceId id) override;
    void show_surface(SurfaceId id, bool visible) override;
    void set_title(SurfaceId id, std::string_view utf8) override;
    void move_surface(SurfaceId id, const Rect& screen_rect) override;
    Rect surface_rect(SurfaceId id) const override;

    Framebuffer& framebuffer(SurfaceId id) override;
    void present(SurfaceId id, const Rect& dirty) override;

    // The compositor alone gives the keyboard to a window; a client cannot ask for it.
    void set_focus(SurfaceId) override {}
    void capture_pointer(bool) override {}

    bool host_decorates(SurfaceId id) const override;
    void begin_move(SurfaceId id) override;
    void begin_resize(SurfaceId id, std::uint8_t edges) override;
    void show_resize_pointer(SurfaceId id, std::uint8_t edges) override;

    bool next_event(Event& event, bool wait) override;

    void offer_text(Selection selection, std::string_view utf8) override;
    void request_text(Selection selection) override;

  private:
    friend RegistryEvents;
    friend OutputEvents;
    friend SurfaceEvents;
    friend InputEvents;

    // The protocol's events, as its listeners hand them on.
    void on_global(wl_registry* registry, std::uint32_t name, const char* interface,
                   std::uint32_t version);
    void add_output(wl_registry* registry, std::uint32_t name, std::uint32_t version);
    void on_global_removed(std::uint32_t name);
    void on_output_done(Output& output);
    void on_surface_enter(SurfaceId id, wl_output* output);
    void on_surface_leave(SurfaceId id, wl_output* output);
    void on_preferred_scale(SurfaceId id, std::uint32_t per_120);
    void on_seat_capabilities(std::uint32_t capabilities);
    void on_configure(SurfaceId id, std::uint32_t serial);
    void on_toplevel_configure(SurfaceId id, int width, int height);
    void on_popup_configure(SurfaceId id, int x, int y, int width, int height);
    void on_close(SurfaceId id);
    void on_decoration_mode(SurfaceId id, std::uint32_t mode);
    void on_popup_done(SurfaceId id);
    void on_pointer_enter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void on_pointer_leave(wl_surface* surface);
    void on_pointer_motion(wl_fixed_t x, wl_fixed_t y);
    void on_pointer_button(std::uint32_t serial, std::uint32_t time_ms, std::uint32_t button,
                           std::uint32_t state);
    void on_touch_down(std::uint32_t serial, std::uint32_t time_ms, wl_surface* surface,
                       std::int32_t id, wl_fixed_t x, wl_fixed_t y);
    void on_touch_motion(std::int32_t id, wl_fixed_t x, wl_fixed_t y);
    void on_touch_up(std::int32_t id);
    void on_touch_cancel();
    void on_keymap(std::uint32_t format, int fd, std::uint32_t size);
    void on_keyboard_enter(std::uint32_t serial, wl_surface* surface);
    void on_keyboard_leave();
    void on_key(std::uint32_t serial, std::uint32_t key, std::uint32_t state);
    void on_modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                      std::uint32_t group);
    void on_repeat_info(int rate, int delay);

    struct Surface {
        SurfaceRef ref;   // stays where it is for as long as the surface lives
        SurfaceSpec spec; // spec.rect follows moves, the compositor's sizes and placements
        Framebuffer framebuffer;
        SurfaceBuffers buffers;
        Owned<wl_surface> surface;
        Owned<xdg_surface> xdg;
        Owned<xdg_toplevel> toplevel;
        Owned<xdg_popup> popup;
        Owned<zxdg_toplevel_decoration_v1> decoration;
        Owned<wp_viewport> viewport;
        Owned<wp_fractional_scale_v1> fractional_scale;
        std::vector<std::uint32_t> outputs; // the outputs it is on, by registry name
        int preferred_per_120 = 0;          // the compositor's fractional scale, 0 before it says
        SurfaceScale picture_scale;         // the scale its latest present was painted at
        bool visible = false;
        // The compositor draws the title bar and border; it says so with the decoration's
        // mode, and without a decoration manager it never does.
        bool host_decorated = false;
        bool decoration_changed = false; // by the configure under way
        bool configured = false; // the compositor configured the role: buffers may be attached
        bool presented = false;  // the framebuffer holds a picture
        bool attached = false;   // a picture of this size went to the compositor
        int asked_width = 0, asked_height = 0; // the compositor's last size (its units), 0 for ours
        // The window's size in the compositor's units, which a change of scale leaves as it is:
        // the compositor's last, or the window manager's at the scale it was given at. Its
        // device size at any scale follows from it, so no scale changes it by rounding.
        int logical_width = 0, logical_height = 0;
        // A pull-down's configure waits to be acked until the events read with it are
        // dispatched; its serial meanwhile.
        bool configure_due = false;
        std::uint32_t configure_serial = 0;
        // The compositor dismissed the pull-down: its xdg_surface may have no role any more,
        // and takes no ack and no commit until the window manager hides it.
        bool dismissed = false;
    };

    Surface* find(SurfaceId id) { return m_surfaces.find(id); }
    const Surface* find(SurfaceId id) const { return m_surfaces.find(id); }
    SurfaceId surface_of(wl_surface* surface) const;
    void give_role(Surface& surface);
    bool make_popup(Surface& surface);
    void make_toplevel(Surface& surface);
    // Acks the pull-downs' configures that came in the events just dispatched, but for those
    // dismissed in the same events or just after, and sends the acks at once with the first
    // pictures; false when the connection broke.
    bool settle_popups();
    // A pull-down's first picture in a buffer, when it has one to show.
    ShmBuffer* first_picture(Surface& surface);
    // Dispatches the events read; false when the connection broke.
    bool dispatch_read();
    // Reads and dispatches what the compositor has sent by now, without waiting; false when
    // the connection broke.
    bool read_arrived();
    void take_role(Surface& surface);
    void keep_size(Surface& surface);
    // A new size in device pixels, which is also the surface's logical size from here on: the
    // picture starts again at it. False when the surface has that size already.
    bool resize(Surface& surface, int width, int height);
    // Device pixels in the compositor's surface coordinates.
    Rect to_host(const Rect& device) const { return m_scale.to_logical(device); }
    // The scale the desktop asks for on a window of ours, if it has said; pop-ups have none
    // of their own.
    bool wanted_scale(const Surface& surface, SurfaceScale& scale) const;
    // A window's outputs or preferred scale changed: the pictures follow its scale.
    void follow_scale(SurfaceId id);
    void change_scale(SurfaceScale scale, SurfaceId because);
    void watch_scale(Surface& surface);
    bool painted_at_scale(const Surface& surface) const {
        return surface.picture_scale.per_120 == m_scale.per_120;
    }
    void attach(Surface& surface, const Rect& dirty);
    // Shows a buffer brought up to date with `changed`.
    void show(Surface& surface, ShmBuffer& buffer, const Rect& changed);
    void push(const Event& event) { m_events.push(event); }
    void push_key(EventType type, std::uint32_t keycode, bool repeat = false);
    void push_repeat();
    // The cursor theme's image for a resize by `edges`, or the arrow; the compositor's
    // default without a theme.
    void show_cursor(std::uint8_t edges);
    // Reads and dispatches what the compositor sent, waiting at most `timeout_ms` (-1: for
    // ever) for it, a signal or the key repeat.
    void pump(int timeout_ms);
    // The connection broke: from here on the driver only reports it and touches nothing.
    void connection_failed();
    bool lost() const { return m_events.lost(); }

    Owned<wl_display> m_display;
    Owned<wl_registry> m_registry;
    Owned<wl_compositor> m_compositor;
    Owned<wl_shm> m_shm;
    Owned<xdg_wm_base> m_wm_base;
    Owned<zxdg_decoration_manager_v1> m_decorations;
    Owned<wl_seat> m_seat;
    Selections m_selections{[this](Selection selection, std::string utf8) {
        push(Event{
            .type = EventType::selection_text, .detail = std::move(utf8), .selection = selection});
    }};
    Owned<wp_viewporter> m_viewporter;
    Owned<wp_fractional_scale_manager_v1> m_fractional_scales;
    std::map<std::uint32_t, Output> m_outputs; // by registry name; the first is the screen
    bool m_cursor_theme_tried = false;
    Owned<wl_cursor_theme> m_cursor_theme;
    Owned<wl_surface> m_cursor_surface;
    Owned<xkb_context> m_xkb;
    Keyboard m_keyboard;
    Pointer m_pointer;
    Touch m_touch;
    // Device pixels per unit of the compositor's surface coordinates: every surface's
    // pictures are painted at the one density the window manager has.
    SurfaceScale m_scale;
    int m_cursor_scale = 1;
    // Of the latest press, key, button or touch: what a grab, a move or a resize needs.
    std::uint32_t m_input_serial = 0;
    core::SurfaceTable<Surface> m_surfaces;
    core::EventQueue m_events;      // and why the connection broke, once it has
    core::OneAtATime::Claim m_open; // from the compositor's first answer on
    core::QuitSignals m_quit_signals;
    int m_repeat_fd = -1;
};

} // namespace pm::driver::wayland

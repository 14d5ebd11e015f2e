// The X11 driver's state: the connection, the root screen, the keyboard, and one X window per
// surface with the framebuffer the window manager paints into. Only this folder sees X.
#pragma once

#include "driver/answer_deadline.h"
#include "driver/core/event_queue.h"
#include "driver/core/one_at_a_time.h"
#include "driver/core/quit_signals.h"
#include "driver/core/surface_table.h"
#include "driver/driver.h"
#include "driver/x11/x11_atoms.h"
#include "driver/x11/x11_pictures.h"

#include <bitset>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>
#include <xkbcommon/xkbcommon.h>

namespace pm::driver::x11 {

struct Release {
    void operator()(xcb_connection_t* p) const { xcb_disconnect(p); }
    void operator()(xcb_cursor_context_t* p) const { xcb_cursor_context_free(p); }
    void operator()(xkb_context* p) const { xkb_context_unref(p); }
    void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
    void operator()(xkb_state* p) const { xkb_state_unref(p); }
};
template <typename T> using Owned = std::unique_ptr<T, Release>;

// The server's core keyboard as xkb describes it, followed through XKB's notifications.
struct Keyboard {
    std::uint8_t xkb_event_base = 0; // 0: the server has no XKB, and the driver no keys
    std::int32_t device = -1;
    Owned<xkb_keymap> keymap;
    Owned<xkb_state> state;
    std::bitset<256> down; // keycodes pressed and not yet released: a press of one repeats
};

// A move or resize the driver makes itself, following the pointer from a press, where no
// window manager does it.
struct Drag {
    SurfaceId surface = no_surface;
    std::uint8_t edges = edge_none; // edge_none: a move
    int start_x = 0, start_y = 0;   // the pointer on the screen at the press
    Rect start{};                   // the surface then
};

class X11Driver final : public Driver {
  public:
    X11Driver() = default;
    ~X11Driver() override;
    // Connects and reads what the driver needs of the server; false and `error` when the
    // display cannot be opened. A connection that breaks once open leaves the driver lost,
    // with display_lost for its first event.
    bool connect(std::string& error);

    std::string_view name() const override { return "x11"; }
    Rect screen() const override { return m_screen_rect; }
    int dots_per_inch(SurfaceId) const override { return m_dpi; }
    std::string accessibility_bus_address() override;

    SurfaceId create_surface(const SurfaceSpec& spec) override;
    void destroy_surface(SurfaceId id) override;
    void show_surface(SurfaceId id, bool visible) override;
    void set_title(SurfaceId id, std::string_view utf8) override;
    void move_surface(SurfaceId id, const Rect& screen_rect) override;
    Rect surface_rect(SurfaceId id) const override;

    Framebuffer& framebuffer(SurfaceId id) override;
    void present(SurfaceId id, const Rect& dirty) override;

    void begin_move(SurfaceId id) override { begin_drag(id, edge_none); }
    void begin_resize(SurfaceId id, std::uint8_t edges) override { begin_drag(id, edges); }
    void show_resize_pointer(SurfaceId id, std::uint8_t edges) override;

    void set_focus(SurfaceId id) override;
    void capture_pointer(bool on) override;

    bool next_event(Event& event, bool wait) override;

    void offer_text(Selection selection, std::string_view utf8) override;
    void request_text(Selection selection) override;

  private:
    // What the driver offers of a selection while it owns it.
    struct Offer {
        bool owned = false;
        std::string utf8;
        xcb_timestamp_t since = XCB_CURRENT_TIME;
    };
    // A request for a selection's text that went to its owner and awaits the answer.
    struct Conversion {
        Selection selection = Selection::clipboard;
        xcb_atom_t target = XCB_NONE;
        AnswerDeadline deadline;
    };
    struct Surface {
        SurfaceSpec spec; // spec.rect follows the server's moves and sizes
        xcb_window_t window = XCB_NONE;
        Framebuffer framebuffer;
        SharedPixels shared;
        bool visible = false;
        // Mapped as far as the driver knows: at once without a window manager, at its
        // MapNotify with one (before it, pictures would go to a window not on the screen).
        bool mapped = false;
        bool picture_waiting = false; // presented while not on the screen
        bool put_once = false;        // its first picture went (by PutImage: faster for one)
        bool shm_busy = false;        // the server may still read the segment
        // The request that put the latest picture of the whole surface; exposes the server
        // made before it are answered.
        std::uint32_t whole_picture_request = 0;
        // The latest ConfigureWindow the driver made; the server's notices of earlier ones
        // are stale.
        std::uint32_t configure_request = 0;
        bool reparented = false; // into a window manager's frame: its notices are not root's
        std::uint8_t cursor_edges = edge_none;
    };

    // connect's parts
    bool read_screen(int screen_number, std::string& error);
    void set_up_keyboard();
    void set_up_pictures();
    void read_monitor();
    void watch_root();

    Surface* find(SurfaceId id) { return m_surfaces.find(id); }
    const Surface* find(SurfaceId id) const { return m_surfaces.find(id); }
    SurfaceId surface_of(xcb_window_t window) const;
    bool lost() const { return m_events.lost(); }
    // Whether the connection broke; if so, from here on the driver only reports it.
    bool broken();
    void lose(std::string why);
    void push(const Event& event) { m_events.push(event); }

    // The window's properties for its kind (x11_surfaces.cpp).
    void describe(const Surface& surface);
    void write_title(const Surface& surface, std::string_view utf8);
    void write_size_hints(const Surface& surface);
    void put(Surface& surface, const Rect& part);
    // Each returns the sequence number of the first request that carries the part.
    std::uint32_t put_shared(Surface& surface, const Rect& part);
    std::uint32_t put_core(Surface& surface, const Rect& part);
    void wait_for_shm(Surface& surface);
    void hand_back_focus(SurfaceId leaving);
    // SetInputFocus to the surface's window, remembered until the server's focus events
    // that follow it are read.
    void give_input_focus(SurfaceId id, const Surface& surface);
    void note_focus_event(const xcb_generic_event_t* event);
    // The window that a capture grabs the pointer and keyboard for: the focus's.
    const Surface* grab_window() const;
    void follow_menu_mode();
    void activate(const Surface& surface);
    void begin_drag(SurfaceId id, std::uint8_t edges);
    void follow_drag(int root_x, int root_y);

    // Events (x11_input.cpp).
    void pump(bool wait);
    void translate(const xcb_generic_event_t* event);
    void translate_xkb(const xcb_generic_event_t* event);
    void on_key(const xcb_key_press_event_t* event, bool pressed);
    void on_button(const xcb_button_press_event_t* event, bool pressed);
    void on_motion(const xcb_motion_notify_event_t* event);
    void on_configure(const xcb_configure_notify_event_t* event);
    void on_expose(const xcb_expose_event_t* event);
    void on_client_message(const xcb_client_message_event_t* event);
    void on_property(const xcb_property_notify_event_t* event);
    void on_focus_out(const xcb_focus_out_event_t* event);
    void check_focus_left();
    void follow_position(SurfaceId id);
    void reload_keymap();

    // Selections (x11_selections.cpp).
    void set_up_selections();
    xcb_atom_t atom_of(Selection selection) const;
    void on_selection_request(const xcb_selection_request_event_t* event);
    void on_selection_notify(const xcb_selection_notify_event_t* event);
    void on_selection_clear(const xcb_selection_clear_event_t* event);
    // Whether the text went into the property of the requesting window, in that target.
    bool serve(const Offer& offer, const xcb_selection_request_event_t& request,
               xcb_atom_t property);
    void convert_next();
    // An owner that has not answered in a while is taken to have no text; until then the
    // wait for events lasts no longer than the rest of that while (-1: no answer awaited).
    void give_up_conversion();
    int conversion_wait_ms() const;
    void answer(Selection selection, std::string utf8);

    // Density (x11_driver.cpp).
    void find_settings_owner();
    int read_density();
    void follow_density();
    void read_window_manager();

    Owned<xcb_connection_t> m_connection;
    xcb_screen_t* m_screen = nullptr;
    std::string m_display_name;
    Atoms m_atoms;
    Rect m_screen_rect{};
    xcb_gcontext_t m_gc = XCB_NONE;
    bool m_shm = false; // the server offers MIT-SHM
    std::uint8_t m_shm_event_base = 0;
    std::size_t m_max_request_bytes = 0;
    Owned<xkb_context> m_xkb;
    Keyboard m_keyboard;
    Owned<xcb_cursor_context_t> m_cursors;
    xcb_cursor_t m_cursor_for[16] = {}; // by edges, loaded when first shown
    // A window manager runs: _NET_SUPPORTED is on the root window.
    bool m_window_manager = false;
    bool m_wm_moves = false; // it offers _NET_WM_MOVERESIZE
    xcb_window_t m_settings_owner = XCB_NONE;
    int m_resource_dpi = 0; // 0: not set
    int m_settings_dpi = 0;
    int m_dpi = plain_dpi;
    core::SurfaceTable<Surface> m_surfaces;
    SurfaceId m_focus = no_surface;       // the window manager's choice
    SurfaceId m_x_focus = no_surface;     // the server's, as its focus events tell
    SurfaceId m_asked_focus = no_surface; // asked of the server, its answer not yet read
    std::uint32_t m_asked_focus_request = 0;
    bool m_focus_left = false; // the X focus left a window of ours in this batch
    bool m_away = false;       // the X focus has been with another program since
    bool m_captured = false;
    bool m_keyboard_grabbed = false;
    xcb_timestamp_t m_last_time = XCB_CURRENT_TIME; // of the latest input event
    int m_press_root_x = 0, m_press_root_y = 0;     // where the latest button press was
    std::optional<Drag> m_drag;
    std::uint8_t m_mods = mod_none;
    core::EventQueue m_events; // and the reason the display is gone, once it is
    // Owns the selections the program offers: no surface, so that they outlive every window.
    xcb_window_t m_selection_window = XCB_NONE;
    Offer m_offers[2];
    std::optional<Conversion> m_converting;
    std::deque<Selection> m_requests; // waiting for the conversion before them
    core::OneAtATime::Claim m_open;   // from the server's first answer on
    bool m_broken_pipe_ignored = false;
    core::QuitSignals m_quit_signals;
};

} // namespace pm::driver::x11

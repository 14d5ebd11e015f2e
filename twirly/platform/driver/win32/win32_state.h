// The Win32 driver's state: the window class, one window per surface with the framebuffer
// the window manager paints into, the activation and the capture. Only this folder sees
// windows.h.
#pragma once

#include "driver/core/event_queue.h"
#include "driver/core/one_at_a_time.h"
#include "driver/core/surface_table.h"
#include "driver/driver.h"

#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace pm::driver::win32 {

// The parts of user32 that older Windows lacks, looked up once at start.
struct DpiFunctions {
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    using DpiForWindow = UINT(WINAPI*)(HWND);
    AdjustForDpi adjust_window_rect = nullptr; // AdjustWindowRectExForDpi
    DpiForWindow dpi_for_window = nullptr;     // GetDpiForWindow
};

// The Windows key that a virtual-key code and its scan code name, in the driver's terms.
Key key_of_virtual_key(WPARAM vk, LPARAM key_data);
std::uint8_t modifiers_now();
// The pointer that shows a resize by `edges`, or the arrow for edge_none.
HCURSOR cursor_for(std::uint8_t edges);

class Win32Driver final : public Driver {
  public:
    Win32Driver() = default;
    ~Win32Driver() override;
    bool open(std::string& error);

    std::string_view name() const override { return "win32"; }
    Rect screen() const override { return m_screen_rect; }
    int dots_per_inch(SurfaceId id) const override;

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

    // The window procedure of every surface, and of the clipboard's window.
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  private:
    struct Surface {
        SurfaceSpec spec; // spec.rect: the client area on the screen, following Windows' moves
        HWND window = nullptr;
        Framebuffer framebuffer;
        bool visible = false;
        bool picture_waiting = false; // presented while hidden
        bool presented = false;       // has had a picture: Windows' paints of it are exposes
        int dpi = plain_dpi;
        std::uint8_t cursor_edges = edge_none;
    };

    Surface* find(SurfaceId id) { return m_surfaces.find(id); }
    const Surface* find(SurfaceId id) const { return m_surfaces.find(id); }
    SurfaceId surface_of(HWND window) const;
    bool lost() const { return m_events.lost(); }
    void lose(std::string why) { m_events.lose(std::move(why)); }
    void push(const Event& event) { m_events.push(event); }

    // Surfaces (win32_surfaces.cpp).
    DWORD style_of(SurfaceKind kind) const;
    DWORD ex_style_of(SurfaceKind kind) const;
    // The window's rectangle on the screen for a client area there.
    RECT outer_rect(const Surface& surface, const Rect& client, int dpi) const;
    void place(Surface& surface, const Rect& client, UINT flags);
    void read_screen();
    void set_icon(HWND window);
    void activate(const Surface& surface);
    void begin_drag(SurfaceId id, std::uint8_t edges);
    HWND capture_window() const;

    // Pictures (win32_pictures.cpp).
    void put(Surface& surface, const Rect& part);

    // Messages (win32_input.cpp).
    void pump(bool wait);
    LRESULT on_surface_message(SurfaceId id, Surface& surface, UINT message, WPARAM wparam,
                               LPARAM lparam);
    void on_key(SurfaceId id, WPARAM wparam, LPARAM lparam, bool pressed);
    void on_char(SurfaceId id, WPARAM wparam);
    void on_button(SurfaceId id, UINT message, WPARAM wparam, LPARAM lparam);
    void on_size(SurfaceId id, Surface& surface, WPARAM wparam, LPARAM lparam);
    void on_move(SurfaceId id, Surface& surface, LPARAM lparam);
    void on_dpi_changed(SurfaceId id, Surface& surface, WPARAM wparam, LPARAM lparam);
    void on_activate_app(bool active);

    core::SurfaceTable<Surface> m_surfaces;
    core::EventQueue m_events; // and the reason the display is gone, once it is
    HINSTANCE m_instance = nullptr;
    ATOM m_class = 0;
    HWND m_clipboard_window = nullptr; // owns what the program puts on the clipboard
    HICON m_icon = nullptr;
    DpiFunctions m_dpi_functions;
    int m_system_dpi = plain_dpi;
    Rect m_screen_rect{};
    SurfaceId m_focus = no_surface;   // the window manager's choice
    bool m_away = false;              // another program has been active since
    bool m_captured = false;          // capture_pointer(true)
    int m_buttons_down = 0;           // held buttons, which keep the pointer with their window
    int m_press_x = 0, m_press_y = 0; // the latest button press on the screen
    Key m_last_key = Key::none;       // of the latest key press, which the characters follow
    bool m_placing = false;           // the driver's own move or size: no events of it
    std::string m_primary;            // the primary selection: Windows has none, the program's own
    char16_t m_high_surrogate = 0;    // the first half of a character typed as two WM_CHARs
    core::OneAtATime::Claim m_open; // from the window class's registration on
};

} // namespace pm::driver::win32

// Window messages in the driver's terms, translated here and nowhere else.
#include "driver/core/typed_text.h"
#include "driver/win32/win32_state.h"

namespace pm::driver::win32 {

namespace {

int signed_low(LPARAM value) {
    return static_cast<short>(LOWORD(value));
}
int signed_high(LPARAM value) {
    return static_cast<short>(HIWORD(value));
}

std::uint8_t pointer_mods(WPARAM wparam) {
    std::uint8_t mods = mod_none;
    if (wparam & MK_SHIFT)
        mods |= mod_shift;
    if (wparam & MK_CONTROL)
        mods |= mod_ctrl;
    if (GetKeyState(VK_MENU) < 0)
        mods |= mod_alt;
    return mods;
}

} // namespace

// Printable keys are named by what their key types unshifted in the current layout (as the
// xkb drivers name them by their first level's symbol); letters in lower case.
Key key_of_virtual_key(WPARAM vk, LPARAM) {
    if (vk >= VK_F1 && vk <= VK_F12)
        return static_cast<Key>(static_cast<int>(Key::f1) + static_cast<int>(vk - VK_F1));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<Key>('0' + static_cast<int>(vk - VK_NUMPAD0));
    switch (vk) {
    case VK_BACK:
        return Key::backspace;
    case VK_TAB:
        return Key::tab;
    case VK_RETURN:
        return Key::enter;
    case VK_ESCAPE:
        return Key::escape;
    case VK_SPACE:
        return Key::space;
    case VK_LEFT:
        return Key::left;
    case VK_RIGHT:
        return Key::right;
    case VK_UP:
        return Key::up;
    case VK_DOWN:
        return Key::down;
    case VK_HOME:
        return Key::home;
    case VK_END:
        return Key::end;
    case VK_PRIOR:
        return Key::page_up;
    case VK_NEXT:
        return Key::page_down;
    case VK_INSERT:
        return Key::insert;
    case VK_DELETE:
        return Key::del;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return Key::shift;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return Key::ctrl;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return Key::alt;
    // The keypad's operators are not their characters, as on the xkb drivers.
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_DECIMAL:
    case VK_DIVIDE:
        return Key::none;
    default:
        break;
    }
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<Key>('a' + static_cast<int>(vk - 'A'));
    // The top bit marks a dead key; its character is still the key's.
    const UINT ch = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_CHAR) & 0x7FFF;
    if (ch >= 0x20 && ch <= 0x7E) {
        const UINT lower = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
        return static_cast<Key>(lower);
    }
    return Key::none;
}

std::uint8_t modifiers_now() {
    std::uint8_t mods = mod_none;
    if (GetKeyState(VK_SHIFT) < 0)
        mods |= mod_shift;
    if (GetKeyState(VK_CONTROL) < 0)
        mods |= mod_ctrl;
    if (GetKeyState(VK_MENU) < 0)
        mods |= mod_alt;
    return mods;
}

HCURSOR cursor_for(std::uint8_t edges) {
    LPCWSTR name = IDC_ARROW;
    switch (edges) {
    case edge_top | edge_left:
    case edge_bottom | edge_right:
        name = IDC_SIZENWSE;
        break;
    case edge_top | edge_right:
    case edge_bottom | edge_left:
        name = IDC_SIZENESW;
        break;
    case edge_top:
    case edge_bottom:
        name = IDC_SIZENS;
        break;
    case edge_left:
    case edge_right:
        name = IDC_SIZEWE;
        break;
    default:
        break;
    }
    return LoadCursorW(nullptr, name);
}

LRESULT Win32Driver::on_surface_message(SurfaceId id, Surface& surface, UINT message, WPARAM wparam,
                                        LPARAM lparam) {
    HWND window = surface.window;
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        // Windows lost pixels of the window: the window manager presents it again.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (surface.visible && surface.presented)
            push(Event{.type = EventType::exposed, .surface = id});
        return 0;
    }
    case WM_MOUSEACTIVATE:
        if (surface.spec.kind == SurfaceKind::popup)
            return MA_NOACTIVATE;
        break;
    case WM_SETCURSOR:
        if (LOWORD(lparam) == HTCLIENT) {
            SetCursor(cursor_for(surface.cursor_edges));
            return TRUE;
        }
        break;
    case WM_SYSKEYDOWN:
        // Alt+F4 is Windows' own close, as a window manager's on other desktops: it comes as
        // the close request.
        if (wparam == VK_F4 && surface.spec.kind != SurfaceKind::popup)
            break;
        on_key(id, wparam, lparam, true);
        return 0;
    case WM_KEYDOWN:
        on_key(id, wparam, lparam, true);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        on_key(id, wparam, lparam, false);
        return 0;
    case WM_CHAR:
        on_char(id, wparam);
        return 0;
    // Alt with a letter is a command the keys carry already; Windows' menu mode (F10, Alt
    // alone) belongs to a menu the program does not have: the program has its own.
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        return 0;
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        on_button(id, message, wparam, lparam);
        return 0;
    case WM_MOUSEMOVE:
        push(Event{.type = EventType::pointer_move,
                   .surface = id,
                   .x = signed_low(lparam),
                   .y = signed_high(lparam),
                   .mods = pointer_mods(wparam)});
        return 0;
    case WM_CAPTURECHANGED:
        if (surface_of(reinterpret_cast<HWND>(lparam)) == no_surface)
            m_buttons_down = 0;
        return 0;
    case WM_SIZE:
        on_size(id, surface, wparam, lparam);
        return 0;
    case WM_MOVE:
        on_move(id, surface, lparam);
        return 0;
    case WM_DPICHANGED:
        on_dpi_changed(id, surface, wparam, lparam);
        return 0;
    case WM_ACTIVATE:
        // The keyboard comes back to the program with this window.
        if (LOWORD(wparam) != WA_INACTIVE && m_away) {
            m_away = false;
            push(Event{.type = EventType::activated, .surface = id});
        }
        // Windows' own handling gives the window activated the keyboard focus; without it the
        // keys would go nowhere after a click activated another window of ours.
        break;
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
        read_screen();
        break;
    case WM_CLOSE:
        if (surface.spec.kind != SurfaceKind::popup)
            push(Event{.type = EventType::close_request, .surface = id});
        return 0;
    case WM_DESTROY:
        // The driver forgets its windows before it destroys them: this one went otherwise.
        lose("a window of the program was destroyed by another program");
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Driver::on_key(SurfaceId id, WPARAM wparam, LPARAM lparam, bool pressed) {
    const Key key = key_of_virtual_key(wparam, lparam);
    // Bit 30: the key was down before this message, which makes a press a repeat.
    const bool repeat = pressed && (lparam & (LPARAM{1} << 30)) != 0;
    if (pressed)
        m_last_key = key;
    if (key == Key::none)
        return;
    push(Event{.type = pressed ? EventType::key_down : EventType::key_up,
               .surface = id,
               .key = key,
               .mods = modifiers_now(),
               .repeat = repeat});
}

void Win32Driver::on_char(SurfaceId id, WPARAM wparam) {
    const auto unit = static_cast<char16_t>(wparam);
    char32_t ch = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_high_surrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!m_high_surrogate)
            return;
        ch = 0x10000 + ((static_cast<char32_t>(m_high_surrogate) - 0xD800) << 10) + (unit - 0xDC00);
    }
    m_high_surrogate = 0;
    const std::uint8_t mods = modifiers_now();
    // Windows reports AltGr as Ctrl+Alt, which the rule takes as text where it changed the
    // key's letter.
    if (!core::is_typed_text(ch, m_last_key, mods))
        return;
    push(Event{.type = EventType::text, .surface = id, .mods = mods, .ch = ch});
}

void Win32Driver::on_button(SurfaceId id, UINT message, WPARAM wparam, LPARAM lparam) {
    const bool pressed =
        message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
    const int button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP   ? 1
                       : message == WM_MBUTTONDOWN || message == WM_MBUTTONUP ? 2
                                                                              : 3;
    HWND window = find(id)->window;
    if (pressed) {
        POINT at{signed_low(lparam), signed_high(lparam)};
        ClientToScreen(window, &at);
        m_press_x = at.x;
        m_press_y = at.y;
        // The pointer stays with the window of the press until its button is let go.
        if (++m_buttons_down == 1 && GetCapture() != window && !m_captured)
            SetCapture(window);
    } else if (m_buttons_down > 0 && --m_buttons_down == 0 && !m_captured &&
               GetCapture() == window) {
        ReleaseCapture();
    }
    push(Event{.type = pressed ? EventType::pointer_down : EventType::pointer_up,
               .surface = id,
               .x = signed_low(lparam),
               .y = signed_high(lparam),
               .button = button,
               .mods = pointer_mods(wparam),
               .time_ms = static_cast<std::uint32_t>(GetMessageTime())});
}

// Only a frame's size is the host's to change; a minimised frame keeps its pictures' size.
void Win32Driver::on_size(SurfaceId id, Surface& surface, WPARAM wparam, LPARAM lparam) {
    if (m_placing || surface.spec.kind != SurfaceKind::frame || wparam == SIZE_MINIMIZED)
        return;
    const int width = LOWORD(lparam), height = HIWORD(lparam);
    if (width <= 0 || height <= 0)
        return;
    Rect& rect = surface.spec.rect;
    if (width == rect.width && height == rect.height && width == surface.framebuffer.width &&
        height == surface.framebuffer.height)
        return;
    rect.width = width;
    rect.height = height;
    surface.framebuffer.resize(width, height);
    push(Event{.type = EventType::resized, .surface = id, .width = width, .height = height});
    push(Event{.type = EventType::exposed, .surface = id});
}

// For a top-level window, where its client area's top-left corner stands on the screen.
void Win32Driver::on_move(SurfaceId id, Surface& surface, LPARAM lparam) {
    if (m_placing || IsIconic(surface.window))
        return;
    Rect& rect = surface.spec.rect;
    const int x = signed_low(lparam), y = signed_high(lparam);
    if (x == rect.x && y == rect.y)
        return;
    rect.x = x;
    rect.y = y;
    push(Event{.type = EventType::moved, .surface = id, .x = x, .y = y});
}

// The window went to a monitor of another density (or the monitor's changed). Windows
// suggests the frame's new place and size, which it takes as its own resize; the window
// manager sizes everything else by the density.
void Win32Driver::on_dpi_changed(SurfaceId id, Surface& surface, WPARAM wparam, LPARAM lparam) {
    const int dpi = HIWORD(wparam);
    if (dpi <= 0 || dpi == surface.dpi)
        return;
    surface.dpi = dpi;
    push(Event{.type = EventType::density, .surface = id, .dpi = dpi});
    if (surface.spec.kind != SurfaceKind::frame)
        return;
    const auto* suggested = reinterpret_cast<const RECT*>(lparam);
    SetWindowPos(surface.window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Another program took the keyboard: the capture ends with it, as menu mode does when the
// window manager hears that the program is no longer active.
void Win32Driver::on_activate_app(bool active) {
    if (active || m_away)
        return;
    m_away = true;
    m_buttons_down = 0;
    if (surface_of(GetCapture()) != no_surface)
        ReleaseCapture();
    push(Event{.type = EventType::deactivated});
}

} // namespace pm::driver::win32

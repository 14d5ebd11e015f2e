// Surfaces as windows: their styles for their kinds, their place, the icon and the focus.
#include "driver/program_icon.h"
#include "driver/win32/win32_text.h"
#include "driver/win32/win32_state.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace pm::driver::win32 {

namespace {

// The hit-test code of Windows' own sizing border for the edges a resize pulls.
WPARAM hit_test_of(std::uint8_t edges) {
    switch (edges) {
    case edge_top | edge_left:
        return HTTOPLEFT;
    case edge_top | edge_right:
        return HTTOPRIGHT;
    case edge_bottom | edge_left:
        return HTBOTTOMLEFT;
    case edge_bottom | edge_right:
        return HTBOTTOMRIGHT;
    case edge_top:
        return HTTOP;
    case edge_bottom:
        return HTBOTTOM;
    case edge_left:
        return HTLEFT;
    case edge_right:
        return HTRIGHT;
    default:
        return HTCAPTION;
    }
}

// The program's pixels (0xAARRGGBB, straight alpha) are Windows' 32-bit BGRA in memory.
HICON icon_from_pixels(const ProgramIcon& icon) {
    HBITMAP colour = CreateBitmap(icon.size, icon.size, 1, 32, icon.pixels.data());
    std::vector<std::uint8_t> mask_bits(static_cast<std::size_t>((icon.size + 15) / 16 * 2) *
                                        icon.size);
    HBITMAP mask = CreateBitmap(icon.size, icon.size, 1, 1, mask_bits.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    HICON made_icon = colour && mask ? CreateIconIndirect(&info) : nullptr;
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    return made_icon;
}

} // namespace

DWORD Win32Driver::style_of(SurfaceKind kind) const {
    if (kind == SurfaceKind::frame)
        return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    return WS_POPUP;
}

// Pull-downs are tool windows (no task bar button) that a click never activates: the
// keyboard stays with the window whose menu is open.
DWORD Win32Driver::ex_style_of(SurfaceKind kind) const {
    if (kind == SurfaceKind::popup)
        return WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    return 0;
}

RECT Win32Driver::outer_rect(const Surface& surface, const Rect& client, int dpi) const {
    RECT r{client.x, client.y, client.x + client.width, client.y + client.height};
    const DWORD style = style_of(surface.spec.kind), ex_style = ex_style_of(surface.spec.kind);
    if (m_dpi_functions.adjust_window_rect)
        m_dpi_functions.adjust_window_rect(&r, style, FALSE, ex_style, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&r, style, FALSE, ex_style);
    return r;
}

SurfaceId Win32Driver::create_surface(const SurfaceSpec& spec) {
    if (lost())
        return no_surface;
    const int width = std::max(spec.rect.width, 1);
    const int height = std::max(spec.rect.height, 1);
    SurfaceId id = no_surface;
    Surface& surface = m_surfaces.add(id);
    surface.spec = spec;
    surface.spec.rect = {spec.rect.x, spec.rect.y, width, height};
    surface.dpi = m_system_dpi;
    core::size_framebuffer(surface.framebuffer, width, height);

    const Surface* owner = find(spec.owner);
    HWND owner_window = owner && spec.kind != SurfaceKind::frame ? owner->window : nullptr;
    const RECT outer = outer_rect(surface, surface.spec.rect, surface.dpi);
    std::wstring title = wide(spec.title);
    if (title.empty() && spec.kind == SurfaceKind::dialog && owner)
        title = wide(owner->spec.title);
    m_placing = true;
    surface.window = CreateWindowExW(
        ex_style_of(spec.kind), reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(m_class)),
        title.c_str(), style_of(spec.kind), outer.left, outer.top, outer.right - outer.left,
        outer.bottom - outer.top, owner_window, nullptr, m_instance, this);
    m_placing = false;
    if (!surface.window) {
        m_surfaces.remove(id);
        lose("a window cannot be made (error " + std::to_string(GetLastError()) + ")");
        return no_surface;
    }
    // Where the window opens decides its monitor, and so its density.
    if (m_dpi_functions.dpi_for_window)
        if (const UINT dpi = m_dpi_functions.dpi_for_window(surface.window); dpi > 0)
            surface.dpi = static_cast<int>(dpi);
    if (spec.kind != SurfaceKind::popup)
        set_icon(surface.window);
    return id;
}

void Win32Driver::set_icon(HWND window) {
    if (GetClassLongPtrW(window, GCLP_HICON))
        return;
    if (!m_icon)
        if (const ProgramIcon* icon = program_icon(); icon && icon->size > 0)
            m_icon = icon_from_pixels(*icon);
    if (!m_icon)
        return;
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
}

void Win32Driver::destroy_surface(SurfaceId id) {
    Surface* surface = find(id);
    if (!surface)
        return;
    HWND window = surface->window;
    m_surfaces.remove(id);
    if (m_focus == id)
        m_focus = no_surface;
    m_events.forget_surface(id);
    if (lost() || !window)
        return;
    // Windows takes owned windows down with their owner; the window manager takes down each
    // of its own.
    for (auto& [other_id, other] : m_surfaces)
        if (GetWindow(other.window, GW_OWNER) == window)
            SetWindowLongPtrW(other.window, GWLP_HWNDPARENT, 0);
    m_placing = true;
    DestroyWindow(window);
    m_placing = false;
    if (GetCapture() == nullptr)
        m_buttons_down = 0;
}

void Win32Driver::show_surface(SurfaceId id, bool visible) {
    Surface* surface = find(id);
    if (!surface || surface->visible == visible || lost())
        return;
    surface->visible = visible;
    m_placing = true;
    if (!visible) {
        ShowWindow(surface->window, SW_HIDE);
        m_placing = false;
        return;
    }
    if (surface->spec.kind == SurfaceKind::popup) {
        SetWindowPos(surface->window, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else if (m_focus == id) {
        ShowWindow(surface->window, SW_SHOW);
    } else {
        ShowWindow(surface->window, SW_SHOWNOACTIVATE);
    }
    m_placing = false;
    if (surface->picture_waiting) {
        surface->picture_waiting = false;
        put(*surface, {0, 0, surface->framebuffer.width, surface->framebuffer.height});
    }
    if (m_focus == id && surface->spec.kind != SurfaceKind::popup)
        activate(*surface);
}

void Win32Driver::set_title(SurfaceId id, std::string_view utf8) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    surface->spec.title = utf8;
    SetWindowTextW(surface->window, wide(utf8).c_str());
}

void Win32Driver::place(Surface& surface, const Rect& client, UINT flags) {
    const RECT outer = outer_rect(surface, client, surface.dpi);
    m_placing = true;
    SetWindowPos(surface.window, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, flags | SWP_NOZORDER | SWP_NOACTIVATE);
    m_placing = false;
}

void Win32Driver::move_surface(SurfaceId id, const Rect& screen_rect) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    const int width = std::max(screen_rect.width, 1);
    const int height = std::max(screen_rect.height, 1);
    surface->spec.rect = {screen_rect.x, screen_rect.y, width, height};
    place(*surface, surface->spec.rect, 0);
    core::size_framebuffer(surface->framebuffer, width, height);
}

Rect Win32Driver::surface_rect(SurfaceId id) const {
    const Surface* surface = find(id);
    if (!surface || lost())
        return {};
    return surface->spec.rect;
}

Framebuffer& Win32Driver::framebuffer(SurfaceId id) {
    Surface* surface = find(id);
    // Once the display is gone the driver makes no surfaces, and the window manager may still
    // paint a window it made meanwhile: the empty framebuffer.
    assert((surface || lost()) && "framebuffer: no such surface");
    if (!surface)
        return core::no_framebuffer();
    return core::made(surface->framebuffer);
}

void Win32Driver::present(SurfaceId id, const Rect& dirty) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    const Framebuffer& source = core::made(surface->framebuffer);
    const Rect part = intersect(dirty, {0, 0, source.width, source.height});
    if (part.empty())
        return;
    if (surface->visible)
        put(*surface, part);
    else
        surface->picture_waiting = true;
}

void Win32Driver::set_focus(SurfaceId id) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    m_focus = id;
    if (surface->visible && surface->spec.kind != SurfaceKind::popup)
        activate(*surface);
}

// Windows itself decides whether a program in the background may take the foreground; in
// the foreground the window becomes the active one at once.
void Win32Driver::activate(const Surface& surface) {
    if (GetForegroundWindow() != surface.window)
        SetForegroundWindow(surface.window);
    if (GetActiveWindow() != surface.window)
        SetActiveWindow(surface.window);
    if (GetFocus() != surface.window)
        SetFocus(surface.window);
}

HWND Win32Driver::capture_window() const {
    if (const Surface* surface = find(m_focus); surface && surface->visible)
        return surface->window;
    const SurfaceId active = surface_of(GetActiveWindow());
    const Surface* surface = find(active);
    return surface && surface->visible ? surface->window : nullptr;
}

void Win32Driver::capture_pointer(bool on) {
    if (lost())
        return;
    m_captured = on;
    if (!on) {
        if (m_buttons_down == 0 && surface_of(GetCapture()) != no_surface)
            ReleaseCapture();
        return;
    }
    if (HWND window = capture_window(); window && GetCapture() != window)
        SetCapture(window);
}

void Win32Driver::show_resize_pointer(SurfaceId id, std::uint8_t edges) {
    Surface* surface = find(id);
    if (!surface || lost() || surface->cursor_edges == edges)
        return;
    surface->cursor_edges = edges;
    POINT at;
    if (GetCursorPos(&at) && WindowFromPoint(at) == surface->window)
        SetCursor(cursor_for(edges));
}

// The user pressed the window manager's own title bar or border: Windows' own move or size
// loop follows the pointer from there, as it does from a title bar of its own. It needs the
// pointer free, and runs until the button is let go.
void Win32Driver::begin_drag(SurfaceId id, std::uint8_t edges) {
    const Surface* surface = find(id);
    if (!surface || lost())
        return;
    HWND window = surface->window;
    // The messages read so far may hold the button's release already (a quick click): Windows'
    // loop would then wait for one that never comes.
    if (GetKeyState(VK_LBUTTON) >= 0)
        return;
    // The pointer's moves read since the press are the move's: Windows follows the pointer
    // from the press on its own.
    m_events.remove_if([id](const Event& event) {
        return event.surface == id && event.type == EventType::pointer_move;
    });
    ReleaseCapture();
    m_buttons_down = 0;
    SendMessageW(window, WM_NCLBUTTONDOWN, hit_test_of(edges),
                 MAKELPARAM(static_cast<SHORT>(m_press_x), static_cast<SHORT>(m_press_y)));
    if (m_captured && find(id))
        if (HWND capture = capture_window())
            SetCapture(capture);
}

} // namespace pm::driver::win32

#include "driver/win32/win32_driver.h"
#include "driver/win32/win32_state.h"

#include <cassert>
#include <vector>

namespace pm::driver {

namespace {

core::OneAtATime g_win32_drivers{"the Win32 display driver"};
constexpr wchar_t surface_class[] = L"PmDriverSurface";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* driver = reinterpret_cast<win32::Win32Driver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!driver)
        return DefWindowProcW(window, message, wparam, lparam);
    return driver->handle(window, message, wparam, lparam);
}

// Per-monitor awareness (version 2: the non-client area and the dialogs' scaling too) where
// Windows has it, else the system-wide awareness of older versions: either way Windows never
// stretches the program's pictures, which are drawn at the device's density already.
void become_dpi_aware() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto set_context = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, by value: older headers lack the name.
    if (set_context && set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))))
        return;
    using SetAware = BOOL(WINAPI*)();
    if (const auto set_aware = reinterpret_cast<SetAware>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware"))))
        set_aware();
}

template <typename F> F user32_function(const char* name) {
    return reinterpret_cast<F>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

} // namespace

std::unique_ptr<Driver> make_win32_driver(std::string& error) {
    if (!g_win32_drivers.available(error))
        return nullptr;
    auto driver = std::make_unique<win32::Win32Driver>();
    if (!driver->open(error))
        return nullptr;
    return driver;
}

namespace win32 {

bool Win32Driver::open(std::string& error) {
    become_dpi_aware();
    m_dpi_functions.adjust_window_rect =
        user32_function<DpiFunctions::AdjustForDpi>("AdjustWindowRectExForDpi");
    m_dpi_functions.dpi_for_window = user32_function<DpiFunctions::DpiForWindow>("GetDpiForWindow");
    m_instance = GetModuleHandleW(nullptr);
    if (HDC screen_dc = GetDC(nullptr)) {
        m_system_dpi = GetDeviceCaps(screen_dc, LOGPIXELSY);
        ReleaseDC(nullptr, screen_dc);
    }
    if (m_system_dpi <= 0)
        m_system_dpi = plain_dpi;
    read_screen();

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // No background brush and no redraw on resize: Windows paints nothing of its own into a
    // surface, so nothing but the program's pictures is ever seen in it.
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = m_instance;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.lpszClassName = surface_class;
    // The icon the executable carries as its first resource, else the program's pixels.
    window_class.hIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(1));
    m_class = RegisterClassExW(&window_class);
    if (!m_class) {
        error = "the Win32 display driver cannot register its window class (error " +
                std::to_string(GetLastError()) + ")";
        return false;
    }
    m_open.take(g_win32_drivers);
    // The clipboard's owner: a message-only window that outlives every surface.
    m_clipboard_window = CreateWindowExW(0, surface_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                         nullptr, m_instance, this);
    return true;
}

Win32Driver::~Win32Driver() {
    for (auto& [id, surface] : m_surfaces) {
        SetWindowLongPtrW(surface.window, GWLP_USERDATA, 0);
        DestroyWindow(surface.window);
    }
    m_surfaces.clear();
    if (m_clipboard_window) {
        SetWindowLongPtrW(m_clipboard_window, GWLP_USERDATA, 0);
        DestroyWindow(m_clipboard_window);
    }
    if (m_icon)
        DestroyIcon(m_icon);
    if (m_class)
        UnregisterClassW(surface_class, m_instance);
}

// The monitor the program opens on: the primary one, less the task bar.
void Win32Driver::read_screen() {
    const POINT origin{0, 0};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info)) {
        const RECT& r = info.rcWork;
        m_screen_rect = {r.left, r.top, r.right - r.left, r.bottom - r.top};
        return;
    }
    m_screen_rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

int Win32Driver::dots_per_inch(SurfaceId id) const {
    if (const Surface* surface = find(id))
        return surface->dpi;
    return m_system_dpi;
}

bool Win32Driver::next_event(Event& event, bool wait) {
    for (;;) {
        // A lost display is reported once; whatever came before it no longer matters.
        if (m_events.pop(event))
            return true;
        if (lost())
            return false;
        pump(wait);
        if (!wait && m_events.empty() && !lost())
            return false;
    }
}

// Dispatches what the queue holds (the window procedure turns it into events); when waiting
// and nothing came of it, sleeps until a message arrives or the next timer of the watches is
// due. Descriptors have no meaning here: the watches are given none back as ready.
void Win32Driver::pump(bool wait) {
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                push(Event{.type = EventType::quit});
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!m_events.empty() || !wait || lost())
            return;
        std::vector<pollfd> fds;
        const int timeout_ms = watches().prepare(fds, -1);
        assert(fds.empty() && "next_event: Windows has no descriptors to watch, only timers");
        for (pollfd& fd : fds)
            fd.revents = 0;
        const DWORD result = MsgWaitForMultipleObjectsEx(
            0, nullptr, timeout_ms < 0 ? INFINITE : timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (result == WAIT_FAILED)
            return lose("waiting for window messages failed (error " +
                        std::to_string(GetLastError()) + ")");
        if (watches().dispatch(fds.data()))
            push(Event{.type = EventType::woken});
    }
}

SurfaceId Win32Driver::surface_of(HWND window) const {
    for (const auto& [id, surface] : m_surfaces)
        if (surface.window == window)
            return id;
    return no_surface;
}

LRESULT Win32Driver::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ACTIVATEAPP) {
        on_activate_app(wparam != FALSE);
        return 0;
    }
    if (message == WM_QUERYENDSESSION)
        return TRUE;
    if (message == WM_ENDSESSION) {
        if (wparam)
            push(Event{.type = EventType::quit});
        return 0;
    }
    const SurfaceId id = surface_of(window);
    Surface* surface = find(id);
    if (!surface || lost())
        return DefWindowProcW(window, message, wparam, lparam);
    return on_surface_message(id, *surface, message, wparam, lparam);
}

} // namespace win32
} // namespace pm::driver

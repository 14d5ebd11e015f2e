// The focus, the pointer capture and the active window: who has them, where they go when a
// window leaves, and what the title bars show of them.
#include "pmwin/window_manager.h"

namespace pm::win {

bool WindowManager::within(HWND hwnd, HWND ancestor) const {
    if (hwnd == NULLHANDLE)
        return false;
    for (const Window* w = find(hwnd); w; w = find(w->parent))
        if (w->handle == ancestor)
            return true;
    return false;
}

// As in PM: a child hands the focus to its parent, a top-level window to its owner, unless
// that is going too.
HWND WindowManager::focus_after(HWND leaving) const {
    const Window* w = find(leaving);
    for (HWND next = w->parent != HWND_DESKTOP ? w->parent : w->owner; next != NULLHANDLE;) {
        const Window* n = find(next);
        if (!n)
            break;
        if (!n->destroying)
            return next;
        next = n->parent != HWND_DESKTOP ? n->parent : n->owner;
    }
    return NULLHANDLE;
}

void WindowManager::set_focus(HWND hwnd) {
    if (hwnd != NULLHANDLE && !find(hwnd))
        return;
    const HWND old = m_focus;
    if (old == hwnd)
        return;
    m_focus = hwnd;
    if (old != NULLHANDLE)
        send(old, WM_SETFOCUS, MPFROMLONG(hwnd), MPFROMSHORT(FALSE));
    if (hwnd != NULLHANDLE && m_focus == hwnd) {
        const HWND old_top = top_level(old);
        const HWND new_top = top_level(hwnd);
        if (new_top != old_top)
            if (const Window* t = find(new_top))
                m_driver->set_focus(t->surface);
        send(hwnd, WM_SETFOCUS, MPFROMLONG(old), MPFROMSHORT(TRUE));
    }
    note_activation();
}

HWND WindowManager::active_window() const {
    if (!m_program_active)
        return NULLHANDLE;
    const HWND top = top_level(m_focus);
    const Window* w = find(top);
    if (w && w->kind == driver::SurfaceKind::popup)
        return top_level(w->owner);
    return top;
}

void WindowManager::note_activation() {
    const HWND active = active_window();
    if (active == m_shown_active)
        return;
    // Only a title bar shows activation; a frame the host decorates has none of its own.
    for (HWND top : {m_shown_active, active})
        if (HWND bar = WinWindowFromID(top, FID_TITLEBAR))
            invalidate(bar, nullptr);
    m_shown_active = active;
}

void WindowManager::set_capture(HWND hwnd) {
    if (hwnd != NULLHANDLE && !find(hwnd))
        return;
    if (m_capture == hwnd)
        return;
    m_capture = hwnd;
    m_driver->capture_pointer(hwnd != NULLHANDLE);
}

} // namespace pm::win

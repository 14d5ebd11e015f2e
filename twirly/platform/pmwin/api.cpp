// The window-manager operations of pmwin.h over the one WindowManager of the program.
#include <cstring>

#include "pmwin/failure.h"
#include "pmwin/window_manager.h"

namespace pm::win {

namespace {

// One display connection serves the whole program, so the anchor block and the queue are fixed
// handles. They need only differ from NULLHANDLE, which callers test for.
constexpr HAB the_hab = 1;
constexpr HMQ the_hmq = 1;

// Gives the text form under which classes are looked up, whether the caller passed a real string
// or an index packed into the pointer. The pointer must not be read before the test below: a
// packed index is not an address.
std::string class_name_of(PCSZ name) {
    // Class names of the form "#n" name the built-in classes by index, as in templates.
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // Both packings count as an index, a bare small number or one with 0xFFFF in the upper half: 3
    // and 0xFFFF0003 both give "#3", the push button class.
    if ((value >> 16) == 0xFFFF || value < 0x10000)
        return "#" + std::to_string(value & 0xFFFF);
    return name;
}

} // namespace

} // namespace pm::win

using pm::win::manager;

HAB WinInitialize(USHORT) {
    if (!pm::win::connect()) {
        // Every later call fails at once, so the program ends its message loop before it
        // begins, and its start-up code reports why.
        pm::win::note_failure("cannot open a display: " + pm::win::last_error());
        return NULLHANDLE;
    }
    return pm::win::the_hab;
}

BOOL WinTerminate(HAB hab) {
    if (hab != pm::win::the_hab || !pm::win::connected())
        return FALSE;
    pm::win::disconnect();
    return TRUE;
}

// The queue size is ignored, and repeated calls return the same handle.
HMQ WinCreateMsgQueue(HAB hab, SHORT) {
    return hab == pm::win::the_hab && pm::win::connected() ? pm::win::the_hmq : NULLHANDLE;
}

// Only checks the handle; there is no separate queue to free.
BOOL WinDestroyMsgQueue(HMQ hmq) {
    return hmq == pm::win::the_hmq ? TRUE : FALSE;
}

BOOL WinRegisterClass(HAB hab, PCSZ class_name, PFNWP proc, ULONG class_style, USHORT) {
    if (hab != pm::win::the_hab || !pm::win::connected() || !class_name)
        return FALSE;
    return manager().register_class(class_name, proc, class_style) ? TRUE : FALSE;
}

HWND WinCreateWindow(HWND parent, PCSZ class_name, PCSZ text, ULONG style, SHORT x, SHORT y,
                     SHORT cx, SHORT cy, HWND owner, USHORT id, PVOID create_params) {
    // A null name has to be refused here, since class_name_of would read it as index 0 and return
    // "#0".
    if (!pm::win::connected() || !class_name)
        return NULLHANDLE;
    return manager().create_window({.parent = parent,
                                    .class_name = pm::win::class_name_of(class_name),
                                    .text = text ? text : "",
                                    .style = style,
                                    .x = x,
                                    .y = y,
                                    .cx = cx,
                                    .cy = cy,
                                    .owner = owner,
                                    .id = id,
                                    .create_params = create_params});
}

BOOL WinDestroyWindow(HWND hwnd) {
    if (!pm::win::connected() || !manager().find(hwnd))
        return FALSE;
    manager().destroy_window(hwnd);
    return TRUE;
}

// Answers from the window's own links and its parent's child list, which runs from the bottom of
// the z-order to the top. With children {A, B, C}, QW_TOP gives C, QW_NEXT of C gives B, and
// QW_NEXT of A gives NULLHANDLE.
HWND WinQueryWindow(HWND hwnd, SHORT cmd, BOOL) {
    if (!pm::win::connected())
        return NULLHANDLE;
    const pm::win::Window* w = manager().find(hwnd);
    if (!w)
        return NULLHANDLE;
    switch (cmd) {
    case QW_PARENT:
        return w->parent;
    case QW_OWNER:
        return w->owner;
    case QW_TOP:
    case QW_BOTTOM:
        if (w->children.empty())
            return NULLHANDLE;
        return cmd == QW_TOP ? w->children.back() : w->children.front();
    case QW_NEXT:
    case QW_PREV: {
        // Siblings are found through the parent, so a window whose parent is not known has none.
        const pm::win::Window* p = manager().find(w->parent);
        if (!p)
            return NULLHANDLE;
        const auto& s = p->children;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] != hwnd)
                continue;
            // Siblings run from the top of the z-order down, as "next" goes.
            if (cmd == QW_NEXT)
                return i > 0 ? s[i - 1] : NULLHANDLE;
            return i + 1 < s.size() ? s[i + 1] : NULLHANDLE;
        }
        return NULLHANDLE;
    }
    default:
        return NULLHANDLE;
    }
}

// Looks at direct children only, from the bottom of the z-order up; where two share an identifier,
// the lower one is returned.
HWND WinWindowFromID(HWND parent, USHORT id) {
    if (!pm::win::connected())
        return NULLHANDLE;
    const pm::win::Window* p = manager().find(parent);
    if (!p)
        return NULLHANDLE;
    for (HWND child : p->children)
        if (const pm::win::Window* c = manager().find(child); c && c->id == id)
            return child;
    return NULLHANDLE;
}

// Only the identifier can be queried. A result of 0 can mean an unknown window or index as well as
// an identifier of 0.
USHORT WinQueryWindowUShort(HWND hwnd, SHORT index) {
    if (!pm::win::connected() || index != QWS_ID)
        return 0;
    const pm::win::Window* w = manager().find(hwnd);
    return w ? w->id : 0;
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
    if (!pm::win::connected() || !manager().find(hwnd))
        return FALSE;
    manager().show_window(hwnd, show != FALSE);
    return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, SHORT x, SHORT y, SHORT cx, SHORT cy) {
    if (!pm::win::connected() || !manager().find(hwnd))
        return FALSE;
    manager().set_window_pos(hwnd, x, y, cx, cy);
    return TRUE;
}

// The rectangle is in the window's own coordinates, so its origin is 0,0 wherever the window
// stands.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL rect) {
    if (!pm::win::connected() || !rect)
        return FALSE;
    const pm::win::Window* w = manager().find(hwnd);
    if (!w)
        return FALSE;
    *rect = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ text) {
    if (!pm::win::connected() || !manager().find(hwnd))
        return FALSE;
    // The text goes as a message, so that the window's procedure handles the change; its reply is
    // not passed on. Null text becomes an empty string.
    manager().send(hwnd, WM_SETWINDOWTEXT, MPFROMP(text ? text : ""), MPVOID);
    return TRUE;
}

// Copies as much text as fits and always ends it with a zero; the result counts the bytes before
// that zero.
SHORT WinQueryWindowText(HWND hwnd, SHORT buffer_size, PCH buffer) {
    // The size must be at least 1 before the subtraction below, which would otherwise turn
    // negative and become a huge unsigned length.
    if (!pm::win::connected() || !buffer || buffer_size <= 0)
        return 0;
    const pm::win::Window* w = manager().find(hwnd);
    if (!w) {
        buffer[0] = 0;
        return 0;
    }
    // One byte is kept for the closing zero: "Cancel" into a buffer of 5 copies min(6, 4) = 4
    // bytes, leaving "Canc" and returning 4.
    const std::size_t n = std::min<std::size_t>(w->text.size(), buffer_size - 1);
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = 0;
    return static_cast<SHORT>(n);
}

// NULLHANDLE is let through to the manager, while any other handle must name an existing window.
BOOL WinSetFocus(HWND, HWND hwnd) {
    if (!pm::win::connected() || (hwnd != NULLHANDLE && !manager().find(hwnd)))
        return FALSE;
    manager().set_focus(hwnd);
    return TRUE;
}

HWND WinQueryFocus(HWND) {
    return pm::win::connected() ? manager().focus() : NULLHANDLE;
}

// NULLHANDLE is accepted because it is how capture is released, as the push button does when the
// mouse button comes up.
BOOL WinSetCapture(HWND, HWND hwnd) {
    if (!pm::win::connected() || (hwnd != NULLHANDLE && !manager().find(hwnd)))
        return FALSE;
    manager().set_capture(hwnd);
    return TRUE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
    if (!pm::win::connected())
        return FALSE;
    if (!manager().find(hwnd))
        return FALSE;
    manager().enable_window(hwnd, enable != FALSE);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    return pm::win::connected() && manager().is_enabled(hwnd) ? TRUE : FALSE;
}

// The window and message range filters are ignored. FALSE ends the usual message loop, and it is
// also the answer when there is no connection.
BOOL WinGetMsg(HAB, PQMSG qmsg, HWND, USHORT, USHORT) {
    if (!pm::win::connected() || !qmsg)
        return FALSE;
    return manager().get_message(*qmsg) ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG qmsg) {
    if (!pm::win::connected() || !qmsg)
        return nullptr;
    return manager().dispatch(*qmsg);
}

// Without a connection the reply is null, which a caller cannot tell from a procedure that
// answered null.
MRESULT WinSendMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return pm::win::connected() ? manager().send(hwnd, msg, mp1, mp2) : nullptr;
}

BOOL WinPostMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return pm::win::connected() && manager().post(hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

// The children under the rectangle are painted again whatever `include_children` says: the
// parent's paint covers them.
BOOL WinInvalidateRect(HWND hwnd, PRECTL rect, BOOL /*include_children*/) {
    if (!pm::win::connected() || !manager().find(hwnd))
        return FALSE;
    manager().invalidate(hwnd, rect);
    return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL update) {
    if (!pm::win::connected())
        return NULLHANDLE;
    // The invalid area is copied out before begin_paint runs, so the caller gets it as it stood
    // when painting was asked for. For an unknown window the caller's rectangle is left untouched.
    if (update) {
        if (const pm::win::Window* w = manager().find(hwnd))
            *update = w->invalid;
    }
    return manager().begin_paint(hwnd);
}

BOOL WinEndPaint(HPS hps) {
    if (!pm::win::connected())
        return FALSE;
    manager().end_paint(hps);
    return TRUE;
}

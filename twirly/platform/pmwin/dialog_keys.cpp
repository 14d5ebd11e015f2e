// The dialog manager's keyboard: Tab and Shift+Tab through the tab stops, the arrow keys
// within a group, Enter for the default push button, Esc for DID_CANCEL.
#include <algorithm>

#include "pmwin/builtin_classes.h"
#include "pmwin/dialog.h"

namespace pm::win {

namespace {

bool can_focus(WindowManager& wm, HWND hwnd) {
    const Window* w = wm.find(hwnd);
    return w && w->window_class->name != static_class && wm.is_visible(hwnd) && wm.is_enabled(hwnd);
}

bool is_push_button(HWND hwnd) {
    const Window* w = manager().find(hwnd);
    return w && w->window_class->name == button_class;
}

// The child of the dialog that holds `hwnd` (the window itself when it is a child).
HWND child_holding(HWND dialog, HWND hwnd) {
    WindowManager& wm = manager();
    for (const Window* w = wm.find(hwnd); w; w = wm.find(w->parent))
        if (w->parent == dialog)
            return w->handle;
    return NULLHANDLE;
}

// Invariant: the children keep their template order, which is the tab order.
HWND next_tab_stop(HWND dialog, HWND from, bool forward) {
    WindowManager& wm = manager();
    const std::vector<HWND>& kids = wm.find(dialog)->children;
    const auto n = static_cast<long>(kids.size());
    if (n == 0)
        return NULLHANDLE;
    long at = std::find(kids.begin(), kids.end(), from) - kids.begin();
    if (at == n) // from outside the children: start before the first or after the last
        at = forward ? n - 1 : 0;
    for (long step = 1; step <= n; ++step) {
        const long i = ((at + (forward ? step : -step)) % n + n) % n;
        const Window* c = wm.find(kids[static_cast<std::size_t>(i)]);
        if (c && (c->style & WS_TABSTOP) && can_focus(wm, c->handle))
            return c->handle;
    }
    return NULLHANDLE;
}

// A group runs from a WS_GROUP child up to the next one.
HWND next_in_group(HWND dialog, HWND from, bool forward) {
    WindowManager& wm = manager();
    const std::vector<HWND>& kids = wm.find(dialog)->children;
    const auto at = std::find(kids.begin(), kids.end(), from);
    if (at == kids.end())
        return NULLHANDLE;
    auto first = at;
    while (first != kids.begin() && !(wm.find(*first)->style & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != kids.end() && !(wm.find(*last)->style & WS_GROUP))
        ++last;
    const long size = last - first, pos = at - first;
    for (long step = 1; step < size; ++step) {
        const long i = ((pos + (forward ? step : -step)) % size + size) % size;
        if (can_focus(wm, *(first + i)))
            return *(first + i);
    }
    return NULLHANDLE;
}

} // namespace

HWND default_button(HWND dialog) {
    WindowManager& wm = manager();
    const HWND focused = child_holding(dialog, wm.focus());
    if (is_push_button(focused))
        return focused;
    const Window* d = wm.find(dialog);
    if (!d)
        return NULLHANDLE;
    for (HWND child : d->children)
        if (const Window* c = wm.find(child); c && is_push_button(child) && (c->style & BS_DEFAULT))
            return child;
    return NULLHANDLE;
}

bool dialog_key(HWND dialog, USHORT flags, USHORT, USHORT vk) {
    WindowManager& wm = manager();
    if (!wm.find(dialog) || !(flags & KC_VIRTUALKEY) || (flags & KC_KEYUP))
        return false;
    const HWND current = child_holding(dialog, wm.focus());
    auto move_to = [&](HWND to) {
        if (to != NULLHANDLE)
            wm.set_focus(to);
        return true;
    };
    switch (vk) {
    case VK_TAB:
    case VK_BACKTAB:
        return move_to(next_tab_stop(dialog, current, vk == VK_TAB && !(flags & KC_SHIFT)));
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
        return move_to(next_in_group(dialog, current, vk == VK_DOWN || vk == VK_RIGHT));
    case VK_ENTER:
    case VK_NEWLINE:
        if (const HWND button = default_button(dialog))
            wm.send(button, BM_CLICK, MPVOID, MPVOID);
        return true;
    case VK_ESC:
        wm.post(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(cmdsrc_other, FALSE));
        return true;
    default:
        return false;
    }
}

} // namespace pm::win

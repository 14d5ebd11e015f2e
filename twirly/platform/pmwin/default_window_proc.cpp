// The default window procedure: what a window does with the messages its own procedure
// leaves to the platform.
#include "pmwin/window_manager.h"

using pm::win::manager;

MRESULT EXPENTRY WinDefWindowProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (!pm::win::connected())
        return nullptr;
    pm::win::WindowManager& wm = manager();
    switch (msg) {
    case WM_CLOSE:
        wm.post(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        return nullptr;
    case WM_PAINT: {
        // Nothing to draw, but the window becomes valid.
        const HPS hps = wm.begin_paint(hwnd);
        wm.end_paint(hps);
        return nullptr;
    }
    case WM_CHAR: {
        // Unhandled keys go on to the owner (a frame's client to its frame), else the parent.
        const pm::win::Window* w = wm.find(hwnd);
        if (!w)
            return nullptr;
        HWND next = w->owner != NULLHANDLE ? w->owner : w->parent;
        if (next != HWND_DESKTOP && next != NULLHANDLE && wm.find(next))
            return wm.send(next, msg, mp1, mp2);
        return nullptr;
    }
    case WM_BUTTON1DOWN: {
        // A click activates the clicked window's top-level window.
        const HWND top = wm.top_level(hwnd);
        if (wm.top_level(wm.focus()) != top)
            wm.set_focus(hwnd);
        return nullptr;
    }
    case WM_SETWINDOWTEXT: {
        if (wm.find(hwnd)) {
            wm.set_text(hwnd, static_cast<const char*>(PVOIDFROMMP(mp1)));
            wm.invalidate(hwnd, nullptr);
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

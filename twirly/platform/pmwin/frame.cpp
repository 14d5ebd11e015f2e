// The standard frame window: the host window's title bar and close button stand for the
// title bar and system menu, or where the host leaves them out the frame's own decorations
// do; inside them the menu bar sits on top and the client fills the rest.
#include <algorithm>

#include "pmgpi.h"
#include "pmwin/builtin_classes.h"
#include "pmwin/frame_decorations.h"
#include "pmwin/menu.h"
#include "pmwin/theme.h"
#include "res/resources.h"

namespace pm::win {

namespace {

// The client's first size on the classic 96-dpi desktop; the same size on the screen at
// every density.
constexpr LONG plain_client_width = 640;
constexpr LONG plain_client_height = 480;

struct FrameData : WindowExtra {
    bool alt_alone = false; // Alt went down and no other key since
};

HWND frame_child(HWND frame, USHORT id) {
    return WinWindowFromID(frame, id);
}

LONG menu_height(HWND frame, LONG width) {
    const HWND menu = frame_child(frame, FID_MENU);
    return menu ? static_cast<LONG>(
                      LONGFROMMR(WinSendMsg(menu, PMM_QUERYHEIGHT, MPFROMLONG(width), MPVOID)))
                : 0;
}

void layout(HWND frame) {
    RECTL r;
    WinQueryWindowRect(frame, &r);
    const DecorationInsets insets = decoration_insets(frame);
    place_own_decorations(frame, insets);
    const LONG b = insets.border;
    const LONG cx = std::max<LONG>(0, r.xRight - 2 * b);
    const LONG top = std::max<LONG>(b, r.yTop - b - insets.title);
    const LONG bar = std::min(menu_height(frame, cx), top - b);
    if (HWND menu = frame_child(frame, FID_MENU))
        manager().set_window_pos(menu, b, top - bar, cx, bar);
    if (HWND client = frame_child(frame, FID_CLIENT))
        manager().set_window_pos(client, b, b, cx, top - bar - b);
}

// The frame's size that gives the client cx by cy.
void frame_size_for_client(HWND frame, LONG client_cx, LONG client_cy, LONG& cx, LONG& cy) {
    const DecorationInsets insets = decoration_insets(frame);
    cx = client_cx + 2 * insets.border;
    cy = client_cy + menu_height(frame, client_cx) + 2 * insets.border + insets.title;
}

// The host took its decoration off the frame or put it on: the frame's own ones take its
// place or give it back. Unless the host sized the frame with the change, the client keeps
// its size, the frame its top-left corner.
void follow_host_decorations(HWND frame, bool sized_by_host) {
    WindowManager& wm = manager();
    update_own_decorations(frame);
    const Window* f = wm.find(frame);
    if (!f)
        return;
    if (sized_by_host) {
        layout(frame);
        wm.invalidate(frame, nullptr);
        return;
    }
    RECTL client{0, 0, 0, 0};
    if (HWND c = frame_child(frame, FID_CLIENT))
        WinQueryWindowRect(c, &client);
    LONG cx = 0, cy = 0;
    frame_size_for_client(frame, client.xRight, client.yTop, cx, cy);
    if (cx == f->cx && cy == f->cy) {
        layout(frame);
        wm.invalidate(frame, nullptr);
        return;
    }
    wm.set_window_pos(frame, f->x, f->y + f->cy - cy, cx, cy);
    wm.invalidate(frame, nullptr);
}

bool menu_key(HWND frame, FrameData& data, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    const USHORT ch = SHORT1FROMMP(mp2);
    const USHORT vk = SHORT2FROMMP(mp2);
    const HWND menu = frame_child(frame, FID_MENU);
    const bool is_alt = (flags & KC_VIRTUALKEY) && vk == VK_ALT;
    if (is_alt && !(flags & KC_KEYUP)) {
        data.alt_alone = true;
        return false;
    }
    if (is_alt) {
        const bool alone = data.alt_alone;
        data.alt_alone = false;
        return alone && menu && WinSendMsg(menu, PMM_STARTKEYMODE, MPVOID, MPVOID);
    }
    data.alt_alone = false;
    if (!menu || (flags & KC_KEYUP))
        return false;
    if ((flags & KC_VIRTUALKEY) && vk == VK_F10 && !(flags & (KC_ALT | KC_CTRL | KC_SHIFT)))
        return WinSendMsg(menu, PMM_STARTKEYMODE, MPVOID, MPVOID) != nullptr;
    if ((flags & KC_ALT) && (flags & KC_CHAR) && ch)
        return WinSendMsg(menu, PMM_MNEMONIC, MPFROMSHORT(ch), MPVOID) != nullptr;
    return false;
}

MRESULT EXPENTRY frame_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        manager().set_extra(hwnd, std::make_unique<FrameData>());
        return nullptr;
    case WM_SIZE:
        layout(hwnd);
        return nullptr;
    case PMM_DECORATIONSCHANGED:
        follow_host_decorations(hwnd, SHORT1FROMMP(mp1) != FALSE);
        return nullptr;
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
        // Only the sizing border is the frame's own to be pointed at; its children cover
        // the rest.
        track_sizing_border(hwnd, msg, mp1);
        return msg == WM_MOUSEMOVE ? nullptr : WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETWINDOWTEXT:
        WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (HWND title = frame_child(hwnd, FID_TITLEBAR))
            manager().invalidate(title, nullptr);
        return nullptr;
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_CLOSE)
            WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
        return nullptr;
    case WM_CLOSE:
        // The client decides; by default its WM_CLOSE ends the message loop.
        if (HWND client = frame_child(hwnd, FID_CLIENT))
            return WinSendMsg(client, WM_CLOSE, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
        if (HWND client = frame_child(hwnd, FID_CLIENT))
            return WinSendMsg(client, msg, mp1, mp2);
        return nullptr;
    case WM_ACTIVATE:
        // Another program's window is the active one now: an open menu closes.
        if (!SHORT1FROMMP(mp1))
            if (HWND menu = frame_child(hwnd, FID_MENU))
                WinSendMsg(menu, PMM_ENDMENUMODE, MPVOID, MPVOID);
        return nullptr;
    case WM_SETFOCUS:
        // The frame hands the focus on to its client.
        if (SHORT1FROMMP(mp2))
            if (HWND client = frame_child(hwnd, FID_CLIENT))
                WinSetFocus(HWND_DESKTOP, client);
        return nullptr;
    case WM_CHAR:
        if (FrameData* data = extra_of<FrameData>(hwnd))
            if (menu_key(hwnd, *data, mp1, mp2))
                return MRFROMSHORT(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT: {
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        POINTL origin{0, 0}, corner{r.xRight - 1, r.yTop - 1};
        GpiSetColor(hps, theme::surface_colour);
        GpiMove(hps, &origin);
        GpiBox(hps, DRO_FILL, &corner, 0, 0);
        paint_sizing_border(hps, hwnd, decoration_insets(hwnd).border);
        WinEndPaint(hps);
        return nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void register_frame_class(WindowManager& wm) {
    wm.register_class(frame_class, frame_proc, 0);
    register_frame_control_classes(wm);
}

} // namespace pm::win

HWND WinCreateStdWindow(HWND parent, ULONG style, PCSZ client_class, PCSZ title, ULONG client_style,
                        HMODULE hmod, USHORT resource_id, PHWND client) {
    using namespace pm::win;
    if (client)
        *client = NULLHANDLE;
    if (!connected() || parent != HWND_DESKTOP)
        return NULLHANDLE;
    WindowManager& wm = manager();

    // The menu comes first: its bar's height, with the client's first size, makes the frame's
    // size, so that the frame is made at its final rectangle, centred on the screen, and never
    // moved or sized on the way (each costs the host a round of its own before the first
    // picture). The frame starts hidden and is shown once its children stand where they
    // belong. Its children cover it, so it clips them and paints only what they leave.
    pm::res::MenuTemplate menu;
    bool has_menu = false;
    if (style & FCF_MENU) {
        std::string error;
        const auto bytes = pm::res::find_resource(pm::res::rt_menu, resource_id);
        (void)hmod; // the program's own resources are the only module there is
        has_menu = bytes && pm::res::read_menu(*bytes, menu, error);
    }
    const pm::driver::Rect screen = wm.driver().screen();
    const LONG screen_cx = screen.width, screen_cy = screen.height;
    const LONG first_client_width = theme::scaled(plain_client_width, wm.density());
    const LONG first_client_height = theme::scaled(plain_client_height, wm.density());
    const LONG bar = has_menu ? menu_bar_height(menu, first_client_width) : 0;
    const DecorationInsets insets =
        decoration_insets(style, !wm.driver().host_decorates(pm::driver::no_surface));
    const LONG cx = first_client_width + 2 * insets.border;
    const LONG cy = first_client_height + bar + 2 * insets.border + insets.title;
    const HWND frame = wm.create_window({.class_name = frame_class,
                                         .text = title ? title : "",
                                         .style = (style & ~WS_VISIBLE) | WS_CLIPCHILDREN,
                                         .x = std::max<LONG>(0, (screen_cx - cx) / 2),
                                         .y = std::max<LONG>(0, (screen_cy - cy) / 2),
                                         .cx = cx,
                                         .cy = cy,
                                         .kind = pm::driver::SurfaceKind::frame});
    if (frame == NULLHANDLE)
        return NULLHANDLE;

    if (has_menu)
        wm.create_window({.parent = frame,
                          .class_name = menu_class,
                          .style = WS_VISIBLE,
                          .cx = first_client_width,
                          .owner = frame,
                          .id = FID_MENU,
                          .create_params = &menu});
    if (client_class) {
        const HWND c = wm.create_window({.parent = frame,
                                         .class_name = client_class,
                                         .style = client_style | WS_VISIBLE,
                                         .owner = frame,
                                         .id = FID_CLIENT});
        if (client)
            *client = c;
    }

    update_own_decorations(frame);
    layout(frame);
    if (style & WS_VISIBLE) {
        wm.show_window(frame, true);
        wm.set_focus(frame);
    }
    return frame;
}

/*
 * Draws and runs a frame's title bar, close control and sizing border inside the program, for
 * frames that the driver says the host does not decorate. update_own_decorations makes or removes
 * the two child controls, decoration_insets works out the room they and the border take, and
 * place_own_decorations uses those insets to position them. The frame's own window supplies the
 * border through paint_sizing_border and track_sizing_border. Moving and resizing are handed to
 * the driver once a press starts them, while closing goes back to the frame as a posted system
 * command. The controls are created by the class names that register_frame_control_classes
 * registers.
 */
#include "pmwin/frame_decorations.h"

#include <algorithm>

#include "pmwin/dialog.h"
#include "pmwin/dialog_paint.h"

namespace pm::win {

namespace {

const Window* frame_window(HWND frame) {
    return manager().find(frame);
}

// An unknown frame gives no_surface, and callers pass that on to the driver unchecked.
driver::SurfaceId surface_of(HWND frame) {
    const Window* w = frame_window(frame);
    return w ? w->surface : driver::no_surface;
}

HWND frame_of(HWND control) {
    const Window* w = manager().find(control);
    return w ? w->parent : NULLHANDLE;
}

bool host_decorates(HWND frame) {
    WindowManager& wm = manager();
    return wm.driver().host_decorates(surface_of(frame));
}

// The control exists with `id` exactly when `wanted`.
void keep_control(HWND frame, USHORT id, const char* class_name, bool wanted) {
    WindowManager& wm = manager();
    const HWND control = WinWindowFromID(frame, id);
    // Only a mismatch between what exists and what is wanted acts, so repeated calls neither
    // duplicate a control nor destroy one twice.
    if (wanted && control == NULLHANDLE)
        wm.create_window({.parent = frame,
                          .class_name = class_name,
                          .style = WS_VISIBLE,
                          .owner = frame,
                          .id = id});
    else if (!wanted && control != NULLHANDLE)
        wm.destroy_window(control);
}

MRESULT EXPENTRY titlebar_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    WindowManager& wm = manager();
    switch (msg) {
    case WM_PAINT: {
        const HWND frame = frame_of(hwnd);
        const Window* f = frame_window(frame);
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        // The text is read from the frame at every paint; the control keeps no copy, so a changed
        // title shows only once the control is repainted.
        draw_title_bar(hps, whole_window(hwnd), f ? f->text : "", wm.active_window() == frame);
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_BUTTON1DOWN: {
        // The host moves the window for as long as the button stays down, as its own title
        // bar would.
        const HWND frame = frame_of(hwnd);
        activate_frame(frame);
        wm.driver().begin_move(surface_of(frame));
        return nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

struct CloseControlData : WindowExtra {
    bool tracking = false; // the button went down on the control and has not come up
    bool inside = false;   // while tracking: the pointer is over the control
};

// The control looks pressed only while both flags are set, so a repaint is asked for only when
// that combination changes. Moving about within the control during a press invalidates nothing;
// crossing its edge does.
void set_pressed(HWND hwnd, CloseControlData& data, bool tracking, bool inside) {
    const bool before = data.tracking && data.inside;
    data.tracking = tracking;
    data.inside = inside;
    if (before != (data.tracking && data.inside))
        manager().invalidate(hwnd, nullptr);
}

void paint_close_control(HWND hwnd) {
    const CloseControlData* data = extra_of<CloseControlData>(hwnd);
    const bool down = data && data->tracking && data->inside;
    const theme::Metrics& m = theme::metrics();
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    const PixelBox box = whole_window(hwnd);
    fill_box(hps, box, theme::surface_colour);
    bevel_box(hps, box, m.bevel, !down);
    // A cross of two diagonal strokes over the middle half, shifted like a pressed push
    // button's text.
    const LONG size = std::min(box.right - box.left, box.top - box.bottom) + 1;
    const LONG span = std::max<LONG>(size / 2, m.close_cross);
    const LONG shift = down ? m.line : 0;
    const LONG left = box.left + (size - span) / 2 + shift;
    // y grows upwards, so subtracting the shift moves the cross down while left moves it to the
    // right.
    const LONG bottom = box.bottom + (size - span) / 2 - shift;
    const LONG stroke = m.close_cross;
    // Each stroke is a row of overlapping squares, one pixel further along both axes at each step;
    // the first rises to the right, the second falls.
    for (LONG i = 0; i + stroke <= span; ++i) {
        fill_box(hps, {left + i, bottom + i, left + i + stroke - 1, bottom + i + stroke - 1},
                 theme::text_colour);
        fill_box(
            hps,
            {left + i, bottom + span - stroke - i, left + i + stroke - 1, bottom + span - 1 - i},
            theme::text_colour);
    }
    WinEndPaint(hps);
}

MRESULT EXPENTRY close_control_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    WindowManager& wm = manager();
    // Null until WM_CREATE has attached the data, which is why the handlers below test it.
    CloseControlData* data = extra_of<CloseControlData>(hwnd);
    switch (msg) {
    case WM_CREATE:
        wm.set_extra(hwnd, std::make_unique<CloseControlData>());
        return nullptr;
    case WM_PAINT:
        paint_close_control(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
        activate_frame(frame_of(hwnd));
        if (data) {
            // With the capture, moves and the release still arrive here after the pointer has left
            // the control, so dragging off can cancel the press.
            wm.set_capture(hwnd);
            set_pressed(hwnd, *data, true, true);
        }
        return nullptr;
    case WM_MOUSEMOVE:
        if (data && data->tracking)
            set_pressed(hwnd, *data, true, pointer_within(hwnd, mp1));
        return nullptr;
    case WM_BUTTON1UP:
        if (data && data->tracking) {
            const bool inside = pointer_within(hwnd, mp1);
            // The press ends wherever the button comes up, but only a release over the control
            // posts the close command. The hit is tested beforehand because this call clears the
            // inside flag.
            set_pressed(hwnd, *data, false, false);
            wm.set_capture(NULLHANDLE);
            // The same way as the host's close button: the frame's system command.
            if (inside)
                wm.post(frame_of(hwnd), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                        MPFROM2SHORT(0, FALSE));
        }
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void activate_frame(HWND frame) {
    WindowManager& wm = manager();
    // If the focus is already on the frame or a window within it, it stays there; a click on the
    // title bar does not take it from the child that holds it.
    if (wm.top_level(wm.focus()) != frame)
        wm.set_focus(frame);
}

void update_own_decorations(HWND frame) {
    const Window* w = frame_window(frame);
    if (!w)
        return;
    const bool own = !host_decorates(frame);
    const ULONG style = w->style;
    // When the host takes over decorating, both conditions turn false and existing controls are
    // destroyed. New ones get their position and size from place_own_decorations, not here.
    keep_control(frame, FID_TITLEBAR, titlebar_class, own && (style & FCF_TITLEBAR));
    keep_control(frame, FID_SYSMENU, close_control_class, own && (style & FCF_SYSMENU));
}

bool has_own_decorations(HWND frame) {
    return frame_window(frame) && !host_decorates(frame);
}

DecorationInsets decoration_insets(HWND frame) {
    const Window* w = frame_window(frame);
    return w ? decoration_insets(w->style, !host_decorates(frame)) : DecorationInsets{};
}

DecorationInsets decoration_insets(ULONG style, bool own) {
    if (!own)
        return {};
    // Either style bit reserves the full title height, so a frame with only a close control still
    // has a strip for it. The border does not depend on the style.
    const bool bar = style & (FCF_TITLEBAR | FCF_SYSMENU);
    return DecorationInsets{theme::metrics().size_border, bar ? title_bar_height() : 0};
}

void place_own_decorations(HWND frame, const DecorationInsets& insets) {
    RECTL r;
    WinQueryWindowRect(frame, &r);
    WindowManager& wm = manager();
    // For a 200 by 100 frame with border 4 and title 20, inner is 192 and bottom 76; the close
    // control takes x 176 to 196 and the title bar the 172 before it. The clamps keep sizes from
    // going negative in tiny frames.
    const LONG inner = std::max<LONG>(0, r.xRight - 2 * insets.border);
    const LONG bottom = std::max<LONG>(0, r.yTop - insets.border - insets.title);
    LONG title_width = inner;
    if (HWND close = WinWindowFromID(frame, FID_SYSMENU)) {
        const LONG side = std::min(insets.title, inner);
        title_width -= side;
        wm.set_window_pos(close, insets.border + title_width, bottom, side, insets.title);
    }
    if (HWND title = WinWindowFromID(frame, FID_TITLEBAR))
        wm.set_window_pos(title, insets.border, bottom, title_width, insets.title);
}

void paint_sizing_border(HPS hps, HWND frame, LONG border) {
    if (border <= 0)
        return;
    const theme::Metrics& m = theme::metrics();
    const PixelBox box = whole_window(frame);
    frame_box(hps, box, m.line, theme::outline_colour);
    bevel_box(hps, box.inset(m.line), m.bevel, true);
    // The inner edge: what the border holds stands in a shallow well.
    const PixelBox inner = box.inset(border - m.line);
    frame_box(hps, inner, m.line, theme::dark_edge_colour);
}

// With a 200 by 100 frame, border 4 and corner 24, the point (10, 98) is on the top border and
// within 24 of the left, so it pulls top and left; (2, 50) pulls left alone. (10, 50) pulls
// nothing, as the corner reach counts only on the border itself.
std::uint8_t edges_at(LONG cx, LONG cy, LONG x, LONG y, LONG border, LONG corner) {
    if (x < 0 || y < 0 || x >= cx || y >= cy)
        return driver::edge_none;
    const bool left = x < border, right = x >= cx - border;
    const bool bottom = y < border, top = y >= cy - border;
    if (!left && !right && !bottom && !top)
        return driver::edge_none;
    std::uint8_t edges = driver::edge_none;
    if (left || ((bottom || top) && x < corner))
        edges |= driver::edge_left;
    if (right || ((bottom || top) && x >= cx - corner))
        edges |= driver::edge_right;
    if (bottom || ((left || right) && y < corner))
        edges |= driver::edge_bottom;
    if (top || ((left || right) && y >= cy - corner))
        edges |= driver::edge_top;
    return edges;
}

void track_sizing_border(HWND frame, USHORT msg, MPARAM mp1) {
    const DecorationInsets insets = decoration_insets(frame);
    if (insets.border <= 0)
        return;
    RECTL r;
    WinQueryWindowRect(frame, &r);
    // The message packs coordinates as unsigned halves; the cast restores negative ones, which
    // edges_at then rejects as outside the frame.
    const auto x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    const auto y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    // The corners reach as far along the border as the title bar is high, and at least
    // twice the border's width, so that they can be hit where there is no title bar.
    const LONG corner = std::max(insets.border + insets.title, 2 * insets.border);
    const std::uint8_t edges = edges_at(r.xRight, r.yTop, x, y, insets.border, corner);
    driver::Driver& d = manager().driver();
    if (msg == WM_MOUSEMOVE) {
        // Sent for edge_none too, which puts the plain arrow back once the pointer is off the
        // border.
        d.show_resize_pointer(surface_of(frame), edges);
    } else if (msg == WM_BUTTON1DOWN && edges != driver::edge_none) {
        activate_frame(frame);
        d.begin_resize(surface_of(frame), edges);
    }
}

void register_frame_control_classes(WindowManager& wm) {
    wm.register_class(titlebar_class, titlebar_proc, 0);
    wm.register_class(close_control_class, close_control_proc, 0);
}

} // namespace pm::win

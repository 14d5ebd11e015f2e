// Static text (SS_TEXT): one line, left, centred or right, centred vertically.
#include "pmwin/builtin_classes.h"
#include "pmwin/dialog.h"
#include "pmwin/dialog_paint.h"

namespace pm::win {

namespace {

void paint_static(HWND hwnd) {
    const Window* w = manager().find(hwnd);
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    const PixelBox box = whole_window(hwnd);
    fill_box(hps, box, theme::surface_colour);
    if (w && (w->style & SS_TEXT)) {
        // The right edge is inclusive, hence the + 1. In a box 100 wide with text 60 wide, room is
        // 40: centred text starts 20 in, right-aligned text 40 in. Text wider than the box makes
        // room negative, so both then start left of the box.
        const LONG room = box.right - box.left + 1 - text_width(hps, w->text);
        LONG x = box.left;
        // Tested first, so centring wins when both flags are set.
        if (w->style & DT_CENTER)
            x += room / 2;
        else if (w->style & DT_RIGHT)
            x += room;
        draw_text(hps, x, centred_baseline(hps, box), w->text, theme::text_colour);
    }
    WinEndPaint(hps);
}

MRESULT EXPENTRY static_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        paint_static(hwnd);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

void register_static_class(WindowManager& wm) {
    wm.register_class(static_class, static_proc, 0);
}

} // namespace pm::win

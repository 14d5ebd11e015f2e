// Push buttons: pressed by a click that ends inside them, by Space while they have the focus,
// or by the dialog for Enter (BM_CLICK); a press posts WM_COMMAND with the button's
// identifier to its owner.
#include "pmgpi/text_metrics.h"
#include "pmwin/builtin_classes.h"
#include "pmwin/dialog.h"
#include "pmwin/dialog_paint.h"

namespace pm::win {

namespace {

// Per-window state, attached at WM_CREATE. Pointer and Space are followed separately, and the
// button looks pressed when tracking and inside both hold or space_down does.
struct ButtonData : WindowExtra {
    bool tracking = false; // the pointer went down on the button and has not come up
    bool inside = false;   // while tracking: the pointer is over the button
    bool space_down = false;
};

// The command is posted, not sent, so the button's procedure returns before the receiver acts on
// it, perhaps by closing the dialog. Without an owner it goes to the parent.
void press(HWND hwnd) {
    const Window* w = manager().find(hwnd);
    if (!w)
        return;
    const HWND to = w->owner != NULLHANDLE ? w->owner : w->parent;
    manager().post(to, WM_COMMAND, MPFROMSHORT(w->id), MPFROM2SHORT(cmdsrc_pushbutton, FALSE));
}

void set_drawn_down(HWND hwnd, ButtonData& data, bool tracking, bool inside, bool space) {
    const bool before = (data.tracking && data.inside) || data.space_down;
    data.tracking = tracking;
    data.inside = inside;
    data.space_down = space;
    if (before != ((data.tracking && data.inside) || data.space_down))
        manager().invalidate(hwnd, nullptr);
}

// The default emphasis follows the focus among push buttons, so a focus change repaints
// every push button of the dialog.
void repaint_buttons(HWND hwnd) {
    WindowManager& wm = manager();
    const Window* w = wm.find(hwnd);
    const Window* parent = w ? wm.find(w->parent) : nullptr;
    if (!parent) {
        wm.invalidate(hwnd, nullptr);
        return;
    }
    for (HWND sibling : parent->children)
        if (const Window* s = wm.find(sibling); s && s->window_class->name == button_class)
            wm.invalidate(sibling, nullptr);
}

// The focus dots' box in a face whose label stands at `x` on `baseline`, `width` wide: it
// keeps to the label where the button is pressed or not, so the dots stay still as it moves.
PixelBox focus_box(const PixelBox& face, LONG x, LONG width, LONG baseline,
                   std::string_view label) {
    const LONG line = theme::metrics().line;
    PixelBox box = face.inset(line);
    box.left = face.left + theme::focus_inset(x - face.left);
    box.right = face.right - theme::focus_inset(face.right - (x + width - 1));
    if (const auto ink = gpi::text_ink(label)) {
        box.top = face.top - theme::focus_inset(face.top - (baseline + ink->above - 1));
        box.bottom = face.bottom + theme::focus_inset(baseline - ink->below - face.bottom);
    }
    return box;
}

void paint_button(HWND hwnd) {
    WindowManager& wm = manager();
    const Window* w = wm.find(hwnd);
    ButtonData* data = extra_of<ButtonData>(hwnd);
    const bool down = data && ((data->tracking && data->inside) || data->space_down);
    const HWND dialog = dialog_of(hwnd);
    const bool is_default =
        dialog != NULLHANDLE ? default_button(dialog) == hwnd : w && (w->style & BS_DEFAULT);
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    PixelBox box = whole_window(hwnd);
    fill_box(hps, box, theme::surface_colour);
    const theme::Metrics& m = theme::metrics();
    const LONG outline = is_default ? m.default_outline : m.line;
    frame_box(hps, box, outline, theme::outline_colour);
    box = box.inset(outline);
    bevel_box(hps, box, m.bevel, !down);
    const PixelBox face = box.inset(m.bevel);
    if (w) {
        const LONG shift = down ? m.line : 0;
        const LONG tw = text_width(hps, w->text);
        const LONG x = face.left + (face.right - face.left + 1 - tw) / 2 + shift;
        const LONG baseline = letters_baseline(hps, face) - shift;
        draw_text(hps, x, baseline, w->text, theme::text_colour);
        if (wm.focus() == hwnd)
            dotted_box(hps, focus_box(face, x - shift, tw, baseline + shift, w->text),
                       theme::text_colour);
    }
    WinEndPaint(hps);
}

MRESULT EXPENTRY button_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    WindowManager& wm = manager();
    // Null until WM_CREATE has attached the state, so the cases below test it before use.
    ButtonData* data = extra_of<ButtonData>(hwnd);
    switch (msg) {
    case WM_CREATE:
        wm.set_extra(hwnd, std::make_unique<ButtonData>());
        return nullptr;
    case WM_PAINT:
        paint_button(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
        wm.set_focus(hwnd);
        // With the capture, moves and the release still arrive here after the pointer leaves the
        // button, which is how a press can be abandoned by releasing outside.
        wm.set_capture(hwnd);
        if (data)
            set_drawn_down(hwnd, *data, true, true, data->space_down);
        return MRFROMSHORT(TRUE);
    case WM_MOUSEMOVE:
        if (data && data->tracking)
            set_drawn_down(hwnd, *data, true, pointer_within(hwnd, mp1), data->space_down);
        return MRFROMSHORT(TRUE);
    case WM_BUTTON1UP:
        // A release whose press began elsewhere is ignored. Capture and pressed look are given up
        // before the command is posted.
        if (data && data->tracking) {
            const bool inside = pointer_within(hwnd, mp1);
            wm.set_capture(NULLHANDLE);
            set_drawn_down(hwnd, *data, false, false, data->space_down);
            if (inside)
                press(hwnd);
        }
        return MRFROMSHORT(TRUE);
    case WM_CHAR: {
        const USHORT flags = SHORT1FROMMP(mp1);
        const bool space = ((flags & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE) ||
                           ((flags & KC_CHAR) && SHORT1FROMMP(mp2) == ' ');
        // Other keys, and Space with Ctrl or Alt, go to the default procedure, which hands them to
        // the owner; that is how Enter, Tab and Esc reach the dialog.
        if (!space || (flags & (KC_CTRL | KC_ALT)) || !data)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (!(flags & KC_VIRTUALKEY)) // the character that comes with the key
            return MRFROMSHORT(TRUE);
        // Space acts on release. Auto-repeated key-downs set the same state again and cause no
        // repaint, and a key-up counts only if its key-down was seen here.
        if (!(flags & KC_KEYUP)) {
            set_drawn_down(hwnd, *data, data->tracking, data->inside, true);
        } else if (data->space_down) {
            set_drawn_down(hwnd, *data, data->tracking, data->inside, false);
            press(hwnd);
        }
        return MRFROMSHORT(TRUE);
    }
    case BM_CLICK:
        press(hwnd);
        return nullptr;
    case WM_SETFOCUS:
        // A nonzero value means the focus arrives, and the dialog remembers this control for when
        // it is activated again. On loss a held Space is dropped, so its later release presses
        // nothing.
        if (SHORT1FROMMP(mp2))
            note_focus(hwnd);
        else if (data)
            set_drawn_down(hwnd, *data, data->tracking, data->inside, false);
        repaint_buttons(hwnd);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

// Called from register_dialog_classes, not from register_builtin_classes directly.
void register_button_class(WindowManager& wm) {
    wm.register_class(button_class, button_proc, 0);
}

} // namespace pm::win

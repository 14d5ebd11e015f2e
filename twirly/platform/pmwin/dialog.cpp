// The dialog window and the modal dialog: WinDlgBox builds a dialog from its template and
// runs it in a loop of its own on the program's message machinery until WinDismissDlg.
#include "pmwin/dialog.h"

#include <algorithm>

#include "pmwin/builtin_classes.h"
#include "pmwin/dialog_paint.h"
#include "res/resources.h"

namespace pm::win {

namespace {

DialogData* dialog_data(HWND dialog) {
    return extra_of<DialogData>(dialog);
}

bool takes_focus(WindowManager& wm, HWND hwnd) {
    return wm.is_visible(hwnd) && wm.is_enabled(hwnd);
}

HWND first_tab_stop(HWND dialog) {
    WindowManager& wm = manager();
    const Window* d = wm.find(dialog);
    if (!d)
        return NULLHANDLE;
    for (HWND child : d->children)
        if (const Window* c = wm.find(child);
            c && (c->style & WS_TABSTOP) && takes_focus(wm, child))
            return child;
    return NULLHANDLE;
}

// Inside the border, if the dialog has one.
PixelBox dialog_inside(const Window& w) {
    const PixelBox box = whole_window(w.handle);
    return (w.style & FS_DLGBORDER) ? box.inset(theme::metrics().dialog_border) : box;
}

// FCF_TITLEBAR: the bar at the top inside the border; empty without one.
PixelBox title_bar_box(const Window& w) {
    if (!(w.style & FCF_TITLEBAR))
        return {};
    const PixelBox box = dialog_inside(w);
    return PixelBox{box.left, box.top - title_bar_height() + 1, box.right, box.top};
}

void paint_dialog(HWND hwnd) {
    const Window* w = manager().find(hwnd);
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    const PixelBox box = whole_window(hwnd);
    fill_box(hps, box, theme::surface_colour);
    const theme::Metrics& m = theme::metrics();
    if (w && (w->style & FS_DLGBORDER)) {
        frame_box(hps, box, m.line, theme::outline_colour);
        bevel_box(hps, box.inset(m.line), m.bevel, true);
    }
    if (w && (w->style & FCF_TITLEBAR))
        draw_title_bar(hps, title_bar_box(*w), w->text, true);
    WinEndPaint(hps);
}

// A press on the title bar moves the dialog, as a title bar does.
void press_dialog(HWND hwnd, MPARAM mp1) {
    WindowManager& wm = manager();
    const Window* w = wm.find(hwnd);
    if (!w)
        return;
    const PixelBox bar = title_bar_box(*w);
    const auto x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    const auto y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    if (!bar.empty() && x >= bar.left && x <= bar.right && y >= bar.bottom && y <= bar.top)
        wm.driver().begin_move(w->surface);
}

MRESULT EXPENTRY dialog_class_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

std::vector<DialogItemSpec> items_of(const res::DialogTemplate& dt, const DialogUnits& du) {
    std::vector<DialogItemSpec> items;
    for (std::size_t i = 1; i < dt.items.size(); ++i) {
        const res::DialogItemTemplate& t = dt.items[i];
        DialogItemSpec item;
        item.class_name = "#" + std::to_string(t.class_index);
        item.text = t.text;
        item.style = t.style;
        // Both edges from units, so that items which meet in units meet in pixels.
        item.x = du.x(t.x);
        item.y = du.y(t.y);
        item.cx = du.x(t.x + t.cx) - item.x;
        item.cy = du.y(t.y + t.cy) - item.y;
        item.id = t.id;
        items.push_back(std::move(item));
    }
    return items;
}

// The density changed: the dialog and its items take the layout they would be made with now,
// about the dialog's centre.
void lay_out_again(HWND dialog) {
    WindowManager& wm = manager();
    DialogData* data = dialog_data(dialog);
    const Window* w = wm.find(dialog);
    if (!data || !w || !data->lay_out)
        return;
    const RECTL now{w->x, w->y, w->x + w->cx, w->y + w->cy};
    const RECTL& laid = data->laid_out;
    if (now.xLeft != laid.xLeft || now.yBottom != laid.yBottom || now.xRight != laid.xRight ||
        now.yTop != laid.yTop) {
        data->centre_x2 = now.xLeft + now.xRight;
        data->centre_y2 = now.yBottom + now.yTop;
    }
    const DialogLayout layout = data->lay_out();
    const LONG x = (data->centre_x2 - layout.cx) / 2, y = (data->centre_y2 - layout.cy) / 2;
    data->laid_out = RECTL{x, y, x + layout.cx, y + layout.cy};
    const std::vector<HWND> items = data->items;
    wm.set_window_pos(dialog, x, y, layout.cx, layout.cy);
    for (std::size_t i = 0; i < items.size() && i < layout.items.size(); ++i) {
        const DialogItemSpec& item = layout.items[i];
        wm.set_window_pos(items[i], item.x, item.y, item.cx, item.cy);
    }
    wm.invalidate(dialog, nullptr);
}

} // namespace

LONG title_bar_height() {
    return font_metrics().lMaxBaselineExt + 2 * theme::metrics().title_padding;
}

DialogUnits dialog_units() {
    DialogUnits du;
    // The average over the 52 letters: the font's own average width (its OS/2 table) is a
    // pixel narrower than its letters run, which leaves the templates' texts no room.
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const LONG letters_width = measure_text(letters);
    const FONTMETRICS m = font_metrics();
    if (m.lMaxBaselineExt > 0 && letters_width > 0) {
        du.x_num = letters_width;
        du.x_den = 4 * static_cast<LONG>(letters.size());
        du.y_num = m.lMaxBaselineExt;
        du.y_den = 8;
    }
    return du;
}

HWND dialog_of(HWND control) {
    const Window* w = manager().find(control);
    if (!w)
        return NULLHANDLE;
    return dialog_data(w->parent) ? w->parent : NULLHANDLE;
}

void note_focus(HWND control) {
    if (DialogData* d = dialog_data(dialog_of(control)))
        d->last_focus = control;
}

HWND create_dialog(HWND owner, PFNWP proc, ULONG style, const std::string& title,
                   LayDialogOut lay_out, PVOID create_params) {
    WindowManager& wm = manager();
    const DialogLayout layout = lay_out();
    const driver::Rect screen = wm.driver().screen();
    LONG area_x = 0, area_y = 0, area_cx = screen.width, area_cy = screen.height;
    if (const Window* top = wm.find(wm.top_level(owner))) {
        area_x = top->x;
        area_y = top->y;
        area_cx = top->cx;
        area_cy = top->cy;
    }
    const LONG x = std::max<LONG>(0, area_x + (area_cx - layout.cx) / 2);
    const LONG y = std::max<LONG>(0, area_y + (area_cy - layout.cy) / 2);
    const HWND dialog = wm.create_window({.class_name = dialog_class,
                                          .text = title,
                                          .style = style & ~WS_VISIBLE,
                                          .x = x,
                                          .y = y,
                                          .cx = layout.cx,
                                          .cy = layout.cy,
                                          .owner = owner,
                                          .id = 0xFFFF,
                                          .create_params = create_params,
                                          .kind = driver::SurfaceKind::dialog});
    if (!wm.find(dialog))
        return NULLHANDLE;
    auto data = std::make_unique<DialogData>();
    data->lay_out = std::move(lay_out);
    data->centre_x2 = 2 * x + layout.cx;
    data->centre_y2 = 2 * y + layout.cy;
    data->laid_out = RECTL{x, y, x + layout.cx, y + layout.cy};
    DialogData& kept = *data;
    wm.set_extra(dialog, std::move(data));
    // The dialog procedure stands in for the class's; it passes on to WinDefDlgProc.
    wm.set_procedure(dialog, proc ? proc : dialog_class_proc);
    for (const DialogItemSpec& item : layout.items)
        kept.items.push_back(wm.create_window({.parent = dialog,
                                               .class_name = item.class_name,
                                               .text = item.text,
                                               .style = item.style,
                                               .x = item.x,
                                               .y = item.y,
                                               .cx = item.cx,
                                               .cy = item.cy,
                                               .owner = dialog,
                                               .id = item.id}));
    const HWND focus = first_tab_stop(dialog);
    const bool focus_taken =
        wm.send(dialog, WM_INITDLG, MPFROMLONG(focus), MPFROMP(create_params)) != nullptr;
    if (DialogData* data = dialog_data(dialog))
        data->focus_set_by_initdlg = focus_taken;
    return wm.find(dialog) ? dialog : NULLHANDLE;
}

USHORT process_dialog(HWND dialog) {
    WindowManager& wm = manager();
    const Window* d = wm.find(dialog);
    if (!d)
        return did_error;
    const HWND owner = d->owner;
    const HWND owner_top = wm.top_level(owner);
    const HWND focus_before = wm.focus();
    // The owner takes no input while the dialog runs (nor does a window it owns, through
    // it); one that was disabled already stays so.
    const bool owner_was_enabled = owner_top != NULLHANDLE && wm.is_enabled(owner_top);
    if (owner_was_enabled)
        wm.enable_window(owner_top, false);
    wm.show_window(dialog, true);
    if (DialogData* data = dialog_data(dialog); data && !data->focus_set_by_initdlg) {
        const HWND first = first_tab_stop(dialog);
        wm.set_focus(first != NULLHANDLE ? first : dialog);
    }
    const bool ended = wm.run_modal_loop([&] {
        DialogData* data = dialog_data(dialog);
        return !data || data->dismissed;
    });
    USHORT result = did_error;
    if (DialogData* data = dialog_data(dialog); data && ended)
        result = data->result;
    if (owner_was_enabled)
        wm.enable_window(owner_top, true);
    // The focus goes back where it was when it was in the owner's window, else to the owner.
    HWND back = focus_before;
    if (back == NULLHANDLE || !wm.find(back) || wm.top_level(back) != owner_top)
        back = wm.find(owner) ? owner : NULLHANDLE;
    if (back != NULLHANDLE)
        wm.set_focus(back);
    wm.destroy_window(dialog);
    return result;
}

void register_dialog_classes(WindowManager& wm) {
    wm.register_class(dialog_class, dialog_class_proc, 0);
    register_static_class(wm);
    register_button_class(wm);
    register_entryfield_class(wm);
}

} // namespace pm::win

using pm::win::manager;

USHORT WinDlgBox(HWND, HWND owner, PFNWP proc, HMODULE, USHORT dialog_id, PVOID create_params) {
    // Dialogs are top-level windows whatever parent is named, and the program's own
    // resources are the only module there is.
    using namespace pm::win;
    if (!connected())
        return did_error;
    const auto bytes = pm::res::find_resource(pm::res::rt_dialog, dialog_id);
    pm::res::DialogTemplate dt;
    std::string error;
    if (!bytes || !pm::res::read_dialog(*bytes, dt, error) || dt.items.empty())
        return did_error;
    const pm::res::DialogItemTemplate& window = dt.items.front();
    const auto lay_out = [dt] {
        const DialogUnits du = dialog_units();
        const pm::res::DialogItemTemplate& window = dt.items.front();
        return DialogLayout{du.x(window.cx), du.y(window.cy), items_of(dt, du)};
    };
    const HWND dialog =
        create_dialog(owner, proc, window.style, window.text, lay_out, create_params);
    if (dialog == NULLHANDLE)
        return did_error;
    return process_dialog(dialog);
}

BOOL WinDismissDlg(HWND dialog, USHORT result) {
    using namespace pm::win;
    if (!connected())
        return FALSE;
    DialogData* data = extra_of<DialogData>(dialog);
    if (!data)
        return FALSE;
    data->dismissed = true;
    data->result = result;
    manager().show_window(dialog, false);
    return TRUE;
}

MRESULT EXPENTRY WinDefDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    using namespace pm::win;
    if (!connected())
        return nullptr;
    switch (msg) {
    case WM_INITDLG:
        return MRFROMSHORT(FALSE);
    case WM_PAINT:
        paint_dialog(hwnd);
        return nullptr;
    case PMM_DENSITYCHANGED:
        lay_out_again(hwnd);
        return nullptr;
    case WM_CHAR:
        // Keys no control wanted end here: the owner of a modal dialog takes no input.
        return MRFROMSHORT(dialog_key(hwnd, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2))
                               ? TRUE
                               : FALSE);
    case WM_SYSCOMMAND:
        // The host's close button on the dialog's own window: the close that Esc also is.
        if (SHORT1FROMMP(mp1) == SC_CLOSE)
            WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
        return nullptr;
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(cmdsrc_other, FALSE));
        return nullptr;
    case WM_COMMAND:
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_BUTTON1DOWN:
        WinDefWindowProc(hwnd, msg, mp1, mp2);
        press_dialog(hwnd, mp1);
        return nullptr;
    case WM_SETFOCUS:
        // The dialog itself hands the focus on to its control.
        if (SHORT1FROMMP(mp2)) {
            HWND to = NULLHANDLE;
            if (DialogData* data = extra_of<DialogData>(hwnd))
                to = data->last_focus;
            if (to == NULLHANDLE || !manager().find(to))
                to = first_tab_stop(hwnd);
            if (to != NULLHANDLE)
                manager().set_focus(to);
        }
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

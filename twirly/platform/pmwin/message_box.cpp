// WinMessageBox: a small dialog of its own with the caption in its title bar, the text and
// one OK button, run modally over its owner.
#include <algorithm>

#include "pmwin/builtin_classes.h"
#include "pmwin/dialog.h"
#include "pmwin/dialog_paint.h"

namespace pm::win {

namespace {

constexpr USHORT mbid_error = 0xFFFF;

MRESULT EXPENTRY message_box_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    // OK, Enter, Space and Esc all end an MB_OK box with its one answer.
    if (msg == WM_COMMAND) {
        WinDismissDlg(hwnd, MBID_OK);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

// The box's size and items at the current density and font.
DialogLayout layout_of(const std::vector<std::string>& lines, const std::string& title) {
    const DialogUnits du = dialog_units();
    const FONTMETRICS m = font_metrics();

    LONG text_cx = 0;
    for (const std::string& line : lines)
        text_cx = std::max(text_cx, measure_text(line));
    const LONG margin_x = du.x(8), margin_y = du.y(4);
    const LONG button_cx = du.x(40), button_cy = du.y(14);
    const LONG line_cy = m.lMaxBaselineExt;
    const LONG inner_cx =
        std::max({text_cx, button_cx, measure_text(title) + 2 * margin_x}) + 2 * margin_x;
    const LONG dialog_border = theme::metrics().dialog_border;
    const LONG cx = inner_cx + 2 * dialog_border;
    const LONG text_cy = static_cast<LONG>(lines.size()) * line_cy;
    const LONG cy = 2 * dialog_border + title_bar_height() + 3 * margin_y + text_cy + button_cy;

    std::vector<DialogItemSpec> items;
    LONG y = cy - dialog_border - title_bar_height() - margin_y;
    for (const std::string& line : lines) {
        y -= line_cy;
        items.push_back(
            DialogItemSpec{static_class, line, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER,
                           dialog_border + margin_x, y, inner_cx - 2 * margin_x, line_cy, 0xFFFF});
    }
    items.push_back(DialogItemSpec{
        button_class, "OK", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT,
        (cx - button_cx) / 2, dialog_border + margin_y, button_cx, button_cy, DID_OK});
    return DialogLayout{cx, cy, std::move(items)};
}

} // namespace

} // namespace pm::win

USHORT WinMessageBox(HWND, HWND owner, PCSZ text, PCSZ caption, USHORT id, USHORT) {
    // Only MB_OK is offered, so the style asks for nothing more; like a dialog, the box is a
    // top-level window whatever parent is named.
    using namespace pm::win;
    if (!connected())
        return mbid_error;
    const std::vector<std::string> lines = lines_of(text ? text : "");
    const std::string title = caption ? caption : "";
    const HWND box = create_dialog(
        owner, message_box_proc, FS_DLGBORDER | FCF_TITLEBAR | WS_CLIPSIBLINGS | WS_SAVEBITS, title,
        [lines, title] { return layout_of(lines, title); }, nullptr);
    if (box == NULLHANDLE)
        return mbid_error;
    manager().set_id(box, id);
    if (auto* data = extra_of<DialogData>(box))
        data->alert = true;
    return process_dialog(box);
}

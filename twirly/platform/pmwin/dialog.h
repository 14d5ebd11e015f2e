// The dialog manager's own interface between the dialog window, its controls and the message
// box: how a dialog is built and run, and what the controls ask of their dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pmwin/window_manager.h"

namespace pm::win {

// Sources of a WM_COMMAND, the low word of its mp2.
inline constexpr USHORT cmdsrc_other = 0;
inline constexpr USHORT cmdsrc_pushbutton = 1;

// WinDlgBox's result when no dialog could be made.
inline constexpr USHORT did_error = 0xFFFF;

// FS_DLGBORDER: theme::Metrics::dialog_border wide.
// FCF_TITLEBAR on a dialog: a bar for its text inside the border.
LONG title_bar_height();

// Window pixels per dialog unit, as a fraction: x = units * x_num / x_den.
struct DialogUnits {
    LONG x_num = 3, x_den = 2;
    LONG y_num = 7, y_den = 4;
    LONG x(LONG units) const { return units * x_num / x_den; }
    LONG y(LONG units) const { return units * y_num / y_den; }
};
// Dialog units of the system font: x a quarter of the average character width, y an eighth
// of the line height.
DialogUnits dialog_units();

struct DialogItemSpec {
    std::string class_name;
    std::string text; // code page 850
    ULONG style = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0; // window pixels in the dialog, lower-left origin
    USHORT id = 0xFFFF;
};

// A dialog's size and items at the current density and font.
struct DialogLayout {
    LONG cx = 0, cy = 0;
    std::vector<DialogItemSpec> items;
};
using LayDialogOut = std::function<DialogLayout()>;

// A dialog window's state while it exists.
struct DialogData : WindowExtra {
    bool dismissed = false;
    bool alert = false; // a message box
    USHORT result = 0;
    bool focus_set_by_initdlg = false;
    HWND last_focus = NULLHANDLE; // the control that had the focus last
    LayDialogOut lay_out;
    std::vector<HWND> items; // in the layout's order
    // Twice the centre the dialog keeps through changes of density, and the rectangle it was
    // laid out at: once the user or the program has moved it, its centre is where they put it.
    LONG centre_x2 = 0, centre_y2 = 0;
    RECTL laid_out{0, 0, 0, 0};
};

// Makes a hidden dialog window laid out by `lay_out`, centred over the owner's top-level
// window (the screen without one), with `proc` as its procedure and the items as children,
// and sends it WM_INITDLG. Null if the window could not be made. When the density changes,
// the dialog is laid out again by `lay_out`, about the same centre.
HWND create_dialog(HWND owner, PFNWP proc, ULONG style, const std::string& title,
                   LayDialogOut lay_out, PVOID create_params);
// Shows the dialog, gives it the focus, blocks the owner's top-level window and runs the
// modal loop until WinDismissDlg; then destroys the dialog, unblocks the owner and gives the
// focus back. Returns the dismissal's result (did_error if the program quit meanwhile).
USHORT process_dialog(HWND dialog);

// The dialog a control belongs to, null for a control outside any dialog.
HWND dialog_of(HWND control);
// Controls tell their dialog when they receive the focus.
void note_focus(HWND control);
// The push button Enter presses now: the focused push button, else the BS_DEFAULT one.
HWND default_button(HWND dialog);
// The dialog manager's keys (Tab, Shift+Tab, arrows, Enter, Esc); true when it used the key.
bool dialog_key(HWND dialog, USHORT flags, USHORT ch, USHORT vk);

void register_static_class(WindowManager& wm);
void register_button_class(WindowManager& wm);
void register_entryfield_class(WindowManager& wm);

} // namespace pm::win

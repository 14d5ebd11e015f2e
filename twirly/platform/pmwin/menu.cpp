// Placeholder menu bar: takes no room and offers no items.
#include "pmwin/builtin_classes.h"
#include "pmwin/menu.h"

namespace pm::win {

namespace {

MRESULT EXPENTRY menu_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case PMM_QUERYHEIGHT:
        return MRFROMLONG(0);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void register_menu_class(WindowManager& wm) { wm.register_class(menu_class, menu_proc, 0); }

} // namespace pm::win

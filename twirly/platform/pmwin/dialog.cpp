// Placeholder dialog manager: no dialog can be made yet.
#include "pmwin/builtin_classes.h"

namespace pm::win {
void register_dialog_classes(WindowManager&) {}
} // namespace pm::win

USHORT WinDlgBox(HWND, HWND, PFNWP, HMODULE, USHORT, PVOID) { return 0; }
BOOL WinDismissDlg(HWND, USHORT) { return FALSE; }
MRESULT EXPENTRY WinDefDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
MRESULT WinSendDlgItemMsg(HWND dialog, USHORT id, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return WinSendMsg(WinWindowFromID(dialog, id), msg, mp1, mp2);
}
BOOL WinSetDlgItemShort(HWND, USHORT, USHORT, BOOL) { return FALSE; }
BOOL WinQueryDlgItemShort(HWND, USHORT, PSHORT, BOOL) { return FALSE; }
USHORT WinMessageBox(HWND, HWND, PCSZ, PCSZ, USHORT, USHORT) { return 0; }

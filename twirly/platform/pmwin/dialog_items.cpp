// The operations on a dialog's items by identifier.
#include "pmwin/dialog_number.h"
#include "pmwin/window_manager.h"

MRESULT WinSendDlgItemMsg(HWND dialog, USHORT id, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return WinSendMsg(WinWindowFromID(dialog, id), msg, mp1, mp2);
}

BOOL WinSetDlgItemShort(HWND dialog, USHORT id, USHORT value, BOOL is_signed) {
    const HWND item = WinWindowFromID(dialog, id);
    if (item == NULLHANDLE)
        return FALSE;
    // The same 16 bits read either way: 0xFFFF shows as "-1" when signed and as "65535" when not.
    const std::string text = pm::win::format_dialog_number(value, is_signed != FALSE);
    return WinSetWindowText(item, text.c_str());
}

BOOL WinQueryDlgItemShort(HWND dialog, USHORT id, PSHORT result, BOOL is_signed) {
    if (!result || !pm::win::connected())
        return FALSE;
    const pm::win::Window* item = pm::win::manager().find(WinWindowFromID(dialog, id));
    if (!item)
        return FALSE;
    // A text that is no number in range fails and leaves *result as it was. "-1" reads when signed
    // and fails when unsigned, so the caller must ask with the signedness it set.
    const auto value = pm::win::read_dialog_number(item->text, is_signed != FALSE);
    if (!value)
        return FALSE;
    *result = *value;
    return TRUE;
}

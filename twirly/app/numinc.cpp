// The drawing options dialog: the number of boxes and the increment divisor.
#include "model/twirly_model.h"
#include "pmwin.h"
#include "res/resource_ids.h"
#include "twirly.h"

// Shows the shared box count and divisor in two entry fields and writes them back when both can be
// read and neither is zero. OK reads into these two statics first, so a refused entry leaves the
// shared pair as it was and the dialog open under a message box. The result given to WinDismissDlg
// tells the caller whether to repaint.
static SHORT sNumber = 0;
static SHORT sDivisor = 0;

MRESULT EXPENTRY NUMINCDLGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        // Two characters and unsigned reading keep an accepted value between 1 and 99.
        WinSendDlgItemMsg(hwnd, IDC_NUMBER, EM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID);
        WinSendDlgItemMsg(hwnd, IDC_DIVISOR, EM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID);
        WinSetDlgItemShort(hwnd, IDC_NUMBER, numBoxes, FALSE);
        WinSetDlgItemShort(hwnd, IDC_DIVISOR, incDivisor, FALSE);
        return 0;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            if (WinQueryDlgItemShort(hwnd, IDC_NUMBER, &sNumber, FALSE) &&
                WinQueryDlgItemShort(hwnd, IDC_DIVISOR, &sDivisor, FALSE) && sNumber != 0 &&
                sDivisor != 0) {
                numBoxes = sNumber;
                incDivisor = sDivisor;
                WinDismissDlg(hwnd, TRUE);
                return 0;
            }
            WinMessageBox(HWND_DESKTOP, hwnd, "Values must be greater than zero.", "TWIRLY", 0,
                          MB_OK);
            return 0;

        case DID_CANCEL:
            WinDismissDlg(hwnd, FALSE);
            return 0;
        }
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

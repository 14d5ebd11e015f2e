// The client window: records its size, paints the fill and the boxes, moves the colour
// check marks, and opens the two dialogs.
#include "model/twirly_model.h"
#include "pmgpi.h"
#include "pmwin.h"
#include "res/resource_ids.h"
#include "twirly.h"

// WM_SIZE records the client size, WM_PAINT rebuilds the whole picture from that size and the
// shared colours, box count and divisor, and WM_COMMAND changes a colour or opens a dialog. A
// command never draws: it stores its change and invalidates the window, and the next WM_PAINT
// shows it. No corners are kept between paints, so the boxes start again from the border each
// time.
static void PaintClient(HWND hwnd) {
    HPS hps;
    BoxCorners corners;
    POINTL aptl[5];
    SHORT i;
    SHORT j;

    hps = WinBeginPaint(hwnd, NULLHANDLE, NULL);

    corners = borderCorners(cxClient, cyClient);
    for (j = 0; j < 4; j++) {
        aptl[j].x = corners.p[j].x;
        aptl[j].y = corners.p[j].y;
    }

    // With the base command subtracted, the sixteen background commands give table indexes 0 to
    // 15.
    GpiSetColor(hps, colorTable[bgColorCmd - IDM_BACKGROUND]);
    GpiMove(hps, &aptl[0]);
    GpiBox(hps, DRO_FILL, &aptl[2], 0L, 0L);

    GpiSetColor(hps, colorTable[fgColorCmd - IDM_FOREGROUND]);
    for (i = 0; i < numBoxes; i++) {
        // GpiPolyLine draws from the current position through four points, so the first corner is
        // repeated as the fifth to close the box.
        aptl[4] = aptl[0];
        GpiMove(hps, &aptl[0]);
        GpiPolyLine(hps, 4L, &aptl[1]);

        corners = nextCorners(corners, incDivisor);
        for (j = 0; j < 4; j++) {
            aptl[j].x = corners.p[j].x;
            aptl[j].y = corners.p[j].y;
        }
    }

    WinEndPaint(hps);
}

static void MoveCheck(HWND hwndMenu, USHORT* pusColorCmd, USHORT usCmd) {
    // The old item is unchecked before its command is overwritten, so choosing the current colour
    // again still ends with it checked.
    WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(*pusColorCmd, TRUE),
               MPFROM2SHORT(MIA_CHECKED, 0));
    *pusColorCmd = usCmd;
    WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(usCmd, TRUE),
               MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
}

MRESULT EXPENTRY CLIENTWNDPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    HWND hwndMenu;
    USHORT usCmd;

    switch (msg) {
    case WM_SIZE:
        cxClient = SHORT1FROMMP(mp2);
        cyClient = SHORT2FROMMP(mp2);
        return 0;

    case WM_COMMAND:
        hwndMenu = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT, FALSE), FID_MENU);
        usCmd = SHORT1FROMMP(mp1);

        if (usCmd >= IDM_BACKGROUND && usCmd <= IDM_BACKGROUND + 15) {
            MoveCheck(hwndMenu, &bgColorCmd, usCmd);
            WinInvalidateRect(hwnd, NULL, FALSE);
        } else if (usCmd >= IDM_FOREGROUND && usCmd <= IDM_FOREGROUND + 15) {
            MoveCheck(hwndMenu, &fgColorCmd, usCmd);
            WinInvalidateRect(hwnd, NULL, FALSE);
        } else if (usCmd == IDM_NUMINC) {
            // OK returns TRUE after storing both values; Cancel returns FALSE and costs no
            // repaint.
            if (WinDlgBox(HWND_DESKTOP, hwnd, NUMINCDLGPROC, 0, IDD_NUMINC, NULL))
                WinInvalidateRect(hwnd, NULL, FALSE);
        } else if (usCmd == IDM_ABOUT) {
            WinDlgBox(HWND_DESKTOP, hwnd, ABOUTDLGPROC, 0, IDD_ABOUT, NULL);
        }
        return 0;

    case WM_PAINT:
        PaintClient(hwnd);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

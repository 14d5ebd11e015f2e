// A small program of the platform that draws text: the glyphs of the embedded font as the
// browser build rasterises them, for comparison with the native build's, and the size of a
// build that carries FreeType and the font.
#include "pmgpi.h"
#include "pmwin.h"

namespace {

// Code page 850, as resource texts are: accented letters and a few symbols among plain ASCII
// (\201 is u with diaeresis, in octal so that the letters after it stay letters).
const char* const probe_lines[] = {
    "The quick brown fox jumps over the lazy dog 0123456789",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG ~!@#$%^&*()",
    "~Options  B~ackground  F~oreground  Esc=Cancel  OK",
    "\x82t\x82  na\x8bve  se\xa4or  \x9c 5  \201ber  gar\x87on  \xe1",
};

MRESULT EXPENTRY probe_window_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    POINTL corner{0, 0};
    GpiSetColor(hps, CLR_WHITE);
    GpiMove(hps, &corner);
    corner = POINTL{rect.xRight - 1, rect.yTop - 1};
    GpiBox(hps, DRO_FILL, &corner, 0, 0);
    GpiSetColor(hps, CLR_BLACK);
    // Spaced by the font's own line height, which follows the desktop's density.
    FONTMETRICS metrics{};
    GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
    const LONG spacing = metrics.lMaxBaselineExt * 9 / 7;
    LONG y = rect.yTop - metrics.lMaxBaselineExt - spacing / 3;
    for (const char* line : probe_lines) {
        POINTL at{spacing * 4 / 9, y};
        LONG count = 0;
        while (line[count] != '\0')
            ++count;
        GpiCharStringAt(hps, &at, count, line);
        y -= spacing;
    }
    WinEndPaint(hps);
    return 0;
}

} // namespace

int main() {
    static CHAR class_name[] = "TextProbe";
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, class_name, probe_window_proc, CS_SIZEREDRAW, 0);
    HWND client = NULLHANDLE;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE | FCF_TITLEBAR | FCF_SYSMENU,
                                          class_name, "Text probe", 0, 0, 0, &client);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

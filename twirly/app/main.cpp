// Start-up: connect, register the client class, create the main window, run the message
// loop until the quit message, then take everything down in reverse order.
#include "pmwin.h"
#include "res/resource_ids.h"
#include "twirly.h"

int main() {
    static CHAR szClientClass[] = "Twirly";
    HAB hab;
    HMQ hmq;
    HWND hwndFrame, hwndClient;
    QMSG qmsg;

    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);

    WinRegisterClass(hab, szClientClass, CLIENTWNDPROC, CS_SIZEREDRAW, 0);

    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0x80003047L, szClientClass, szClientClass, 0L, 0,
                                   ID_RESOURCE, &hwndClient);

    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);

    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

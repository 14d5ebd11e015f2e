// Window-manager declarations: the types, constants and operations a program of this
// platform sees. Handles and message parameters are 32-bit values as the programs expect;
// MPARAM and MRESULT are pointer-sized so that a pointer can travel in them too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pmstyle.h"

typedef std::uint32_t ULONG;
typedef std::int32_t LONG;
typedef std::uint16_t USHORT;
typedef std::int16_t SHORT;
typedef std::uint8_t UCHAR;
typedef ULONG BOOL;
typedef char CHAR;
typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef CHAR* PCH;
typedef void VOID;
typedef VOID* PVOID;
typedef USHORT* PUSHORT;
typedef SHORT* PSHORT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef ULONG LHANDLE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef USHORT HMODULE;
typedef HWND* PHWND;

typedef VOID* MPARAM;
typedef VOID* MRESULT;

#define EXPENTRY
typedef MRESULT(EXPENTRY* PFNWP)(HWND, USHORT, MPARAM, MPARAM);

typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL;
typedef POINTL* PPOINTL;

typedef struct _RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight; // exclusive
    LONG yTop;   // exclusive
} RECTL;
typedef RECTL* PRECTL;

typedef struct _QMSG {
    HWND hwnd;
    USHORT msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
} QMSG;
typedef QMSG* PQMSG;

#define NULLHANDLE ((LHANDLE)0)
#define HWND_DESKTOP ((HWND)1)

// Packing of message parameters
#define MPVOID ((MPARAM)0)
#define MPFROMLONG(l) ((MPARAM)(std::uintptr_t)(ULONG)(l))
#define MPFROMSHORT(s) ((MPARAM)(std::uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2)                                                                       \
    ((MPARAM)(std::uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMP(p) ((MPARAM)(p))
#define LONGFROMMP(mp) ((ULONG)(std::uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(std::uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)(((std::uintptr_t)(mp)) >> 16))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define MRFROMLONG(l) ((MRESULT)(std::uintptr_t)(ULONG)(l))
#define MRFROMSHORT(s) ((MRESULT)(std::uintptr_t)(USHORT)(s))
#define LONGFROMMR(mr) ((ULONG)(std::uintptr_t)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(std::uintptr_t)(mr))

// Messages
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_SIZE 0x0007
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_PAINT 0x0023
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_INITDLG 0x003B
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_CHAR 0x007A
#define WM_SETWINDOWTEXT 0x0080 // mp1: const char* (code page 850)
#define WM_USER 0x1000

// Menu messages
#define MM_SETITEMATTR 0x0192
#define MM_QUERYITEMATTR 0x0193

// Entry field messages
#define EM_SETTEXTLIMIT 0x0143

// Button messages
#define BM_CLICK 0x0120

// WM_CHAR: mp1 low word holds KC_* flags, mp2 low word the character (code page 850),
// mp2 high word the virtual key.
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080 // a repeat: the key was down already
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020

#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_ENTER 0x1E
#define VK_F1 0x20
#define VK_F10 0x29

// Mouse messages: mp1 holds the pointer position in window coordinates (x low, y high).

// Class styles
#define CS_SIZEREDRAW 0x00000004

// WinQueryWindow
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5

// Frame child identifiers
#define FID_SYSMENU 0x8002 // the close control, where the frame draws its own title bar
#define FID_TITLEBAR 0x8003
#define FID_MENU 0x8005
#define FID_CLIENT 0x8008

// System commands
#define SC_CLOSE 5

// Message box styles and results
#define MB_OK 0x0000
#define MBID_OK 1

// Start-up and message queue
HAB WinInitialize(USHORT options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, SHORT queue_size);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Window classes and windows
BOOL WinRegisterClass(HAB hab, PCSZ class_name, PFNWP proc, ULONG class_style,
                      USHORT window_data_bytes);
HWND WinCreateStdWindow(HWND parent, ULONG style, PCSZ client_class, PCSZ title, ULONG client_style,
                        HMODULE hmod, USHORT resource_id, PHWND client);
HWND WinCreateWindow(HWND parent, PCSZ class_name, PCSZ text, ULONG style, SHORT x, SHORT y,
                     SHORT cx, SHORT cy, HWND owner, USHORT id, PVOID create_params);
BOOL WinDestroyWindow(HWND hwnd);
HWND WinQueryWindow(HWND hwnd, SHORT cmd, BOOL lock);
HWND WinWindowFromID(HWND parent, USHORT id);
USHORT WinQueryWindowUShort(HWND hwnd, SHORT index); // QWS_ID
#define QWS_ID (-1)
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinSetWindowPos(HWND hwnd, SHORT x, SHORT y, SHORT cx, SHORT cy); // parent coordinates
BOOL WinQueryWindowRect(HWND hwnd, PRECTL rect);                       // (0, 0) to the size
BOOL WinSetWindowText(HWND hwnd, PCSZ text);
SHORT WinQueryWindowText(HWND hwnd, SHORT buffer_size, PCH buffer);
BOOL WinSetFocus(HWND desktop, HWND hwnd);
HWND WinQueryFocus(HWND desktop);
BOOL WinSetCapture(HWND desktop, HWND hwnd); // NULLHANDLE releases
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);

// Messages
BOOL WinGetMsg(HAB hab, PQMSG qmsg, HWND filter, USHORT first, USHORT last);
MRESULT WinDispatchMsg(HAB hab, PQMSG qmsg);
MRESULT WinSendMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY WinDefWindowProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Painting
BOOL WinInvalidateRect(HWND hwnd, PRECTL rect, BOOL include_children);
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL update);
BOOL WinEndPaint(HPS hps);

// Dialogs
USHORT WinDlgBox(HWND parent, HWND owner, PFNWP proc, HMODULE hmod, USHORT dialog_id,
                 PVOID create_params);
BOOL WinDismissDlg(HWND dialog, USHORT result);
MRESULT EXPENTRY WinDefDlgProc(HWND dialog, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND dialog, USHORT id, USHORT msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemShort(HWND dialog, USHORT id, USHORT value, BOOL is_signed);
BOOL WinQueryDlgItemShort(HWND dialog, USHORT id, PSHORT result, BOOL is_signed);
USHORT WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, USHORT id, USHORT style);

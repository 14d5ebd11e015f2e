/* Style, attribute and class constants shared by the resource scripts and the C++ code.
   Plain #defines of numbers only, so the resource compiler can read this file too. */
#ifndef PMSTYLE_H
#define PMSTYLE_H

/* Window styles (high word) */
#define WS_VISIBLE 0x80000000
#define WS_DISABLED 0x40000000
#define WS_CLIPCHILDREN 0x20000000
#define WS_CLIPSIBLINGS 0x10000000
#define WS_PARENTCLIP 0x08000000
#define WS_SAVEBITS 0x04000000
#define WS_TABSTOP 0x00020000
#define WS_GROUP 0x00010000

/* Frame control bits in the low word of a frame window's style */
#define FCF_TITLEBAR 0x00000001
#define FCF_SYSMENU 0x00000002
#define FCF_MENU 0x00000004
#define FS_DLGBORDER 0x00000100

/* Window class indices of the standard controls and the dialog window */
#define WC_FRAME 1
#define WC_DIALOG 2
#define WC_BUTTON 3
#define WC_MENU 4
#define WC_STATIC 5
#define WC_ENTRYFIELD 6

/* Menu item styles and attributes */
#define MIS_TEXT 0x0001
#define MIS_SEPARATOR 0x0004
#define MIS_SUBMENU 0x0010
#define MIS_SYSCOMMAND 0x0040
#define MIS_BREAK 0x0400
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000

/* Static control styles */
#define SS_TEXT 0x0001
#define DT_LEFT 0x0000
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200

/* Entry field styles */
#define ES_AUTOSCROLL 0x0004
#define ES_MARGIN 0x0008

/* Push button styles */
#define BS_PUSHBUTTON 0x0000
#define BS_DEFAULT 0x0400

/* Standard dialog item identifiers */
#define DID_OK 1
#define DID_CANCEL 2

/* Resource types */
#define RT_MENU 3
#define RT_DIALOG 4

#endif

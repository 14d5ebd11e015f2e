// The platform's own messages, below WM_USER, where the system's lie: what the window manager
// tells its windows, and what a frame and its menu bar say to each other. Programs never send
// them.
#pragma once

// Between a frame and its menu bar (the menu window class, whose WM_CREATE carries in mp1 the
// MenuTemplate to build the menu from; the menu copies what it needs).

// Returns the height in window pixels the menu bar needs for the given width (mp1).
#define PMM_QUERYHEIGHT 0x0F00
// Starts keyboard menu mode with the first bar item selected (F10, a lone Alt).
// Returns TRUE when the menu took it.
#define PMM_STARTKEYMODE 0x0F01
// mp1 low word: a code page 850 character. Opens the bar item whose mnemonic it is
// (Alt with a letter); returns TRUE when an item had that mnemonic.
#define PMM_MNEMONIC 0x0F02
// mp1: MPFROM2SHORT(bar item index, 0 for the bar item itself or 1 + the index of an item
// of its pull-down); mp2: PRECTL. Gives the item's rectangle in the coordinates of the bar
// or of the open pull-down; returns FALSE when that item is not shown.
#define PMM_QUERYITEMRECT 0x0F03
// Leaves menu mode, closing an open pull-down, and gives the focus back (the frame stopped
// being the active window, or the host took the pull-down away).
#define PMM_ENDMENUMODE 0x0F04

// From the window manager.
// Sent to every window when the desktop's density has changed, before the windows take their
// sizes at the new density: what a window lays out from the font or the theme, it lays out
// again.
#define PMM_DENSITYCHANGED 0x0F10
// Sent to a top-level window when the host began or stopped decorating it: a frame adds or
// takes away its own title bar and border. mp1 TRUE: the host gave the window its size with
// the change (it is sized already); FALSE: the size is the window's to choose.
#define PMM_DECORATIONSCHANGED 0x0F11
// Posted to a window after the WM_BUTTON1DOWN of a second press of the left button soon after
// the first, at the same place; mp1 the point, as WM_BUTTON1DOWN gives it.
#define PMM_DOUBLECLICK 0x0F12
// Posted to the window under the pointer (or the capture) when the middle button goes down;
// mp1 the point, as WM_BUTTON1DOWN gives it.
#define PMM_MIDDLEDOWN 0x0F13
// Sent to the window that asked for a selection's text (WindowManager::request_text) when
// the text arrives: mp1 const char* (UTF-8), empty when the selection held no text.
#define PMM_SELECTIONTEXT 0x0F14

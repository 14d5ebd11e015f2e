// The menu window class: a menu bar made from a menu template, its pull-downs, and menu
// tracking by pointer and keyboard. These messages are the platform's own, between a frame
// and its menu bar.
#pragma once

#include "pmwin.h"
#include "res/resources.h"

// mp1: the MenuTemplate (a pointer) to build the menu from, passed as the window's creation
// parameter in WM_CREATE; the menu copies what it needs.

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

namespace pm::win {
// The height in window pixels of the bar a menu window made from `menu` would need at the
// given width: what PMM_QUERYHEIGHT answers, known before the window exists.
LONG menu_bar_height(const res::MenuTemplate& menu, LONG width);
} // namespace pm::win

// The source of a WM_COMMAND or WM_SYSCOMMAND a menu issues: mp2 is
// MPFROM2SHORT(CMDSRC_MENU, FALSE).
#ifndef CMDSRC_MENU
#define CMDSRC_MENU 2
#endif

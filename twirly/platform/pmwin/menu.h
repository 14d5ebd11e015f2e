// The menu window class: a menu bar made from a menu template, its pull-downs, and menu
// tracking by pointer and keyboard; its messages are in private_messages.h.
#pragma once

#include "pmwin.h"
#include "pmwin/private_messages.h"
#include "res/resources.h"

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

// Drawing a menu bar and a pull-down with the Gpi operations, in the desktop's look:
// pale-gray surfaces, black text with the mnemonic underlined, the current item in dark
// blue with white text, check marks, etched separators and a raised edge round pull-downs.
#pragma once

#include "pmwin/menu_layout.h"
#include "pmwin/menu_navigation.h"

namespace pm::win::menu {

// The bar's current item is shown highlighted while menu mode is on.
void paint_bar(HPS hps, LONG cx, const MenuItems& items, const BarLayout& layout,
               const MenuState& state);
void paint_pulldown(HPS hps, const MenuItems& items, const PulldownLayout& layout, int selected);

} // namespace pm::win::menu

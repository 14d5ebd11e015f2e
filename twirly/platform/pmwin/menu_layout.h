// Where the items of a menu bar and of a pull-down stand, in window pixels (origin lower
// left, y upwards), given how wide the font draws a text.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "pmwin/menu_items.h"

namespace pm::win::menu {

struct TextMeasure {
    LONG line_height = 0;
    LONG descender = 0;
    std::function<LONG(std::string_view)> width; // of code page 850 text as drawn
};

// Sizes of the menu's parts, in window pixels.
inline constexpr LONG bar_padding_x = 8;  // each side of a bar item's text
inline constexpr LONG bar_padding_y = 3;  // above and below the bar's text
inline constexpr LONG bevel = 2;          // the raised edge of a pull-down
inline constexpr LONG item_padding_y = 2; // above and below a pull-down item's text
inline constexpr LONG check_width = 18;   // left of a pull-down item's text
inline constexpr LONG item_padding_right = 14;
inline constexpr LONG separator_height = 6;

struct BarLayout {
    LONG height = 0;
    std::vector<RECTL> items; // one per item, in order
};

struct PulldownLayout {
    LONG cx = 0, cy = 0;
    std::vector<RECTL> items; // one per item, the full width of its column
};

BarLayout layout_bar(const MenuItems& items, const TextMeasure& measure);
PulldownLayout layout_pulldown(const MenuItems& items, const TextMeasure& measure);

// The index of the rectangle holding the point, or -1.
int item_at(const std::vector<RECTL>& items, POINTL p);

} // namespace pm::win::menu

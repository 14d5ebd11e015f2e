// Where the items of a menu bar and of a pull-down stand, in window pixels (origin lower
// left, y upwards), given how wide the font draws a text and the theme's metrics.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "pmwin/menu_items.h"
#include "pmwin/theme.h"

namespace pm::win::menu {

struct TextMeasure {
    LONG line_height = 0;
    LONG descender = 0;
    std::function<LONG(std::string_view)> width; // of code page 850 text as drawn
};

struct BarLayout {
    LONG height = 0;
    std::vector<RECTL> items; // one per item, in order
};

struct PulldownLayout {
    LONG cx = 0, cy = 0;
    std::vector<RECTL> items; // one per item, the full width of its column
};

// The bar for a window `width` pixels wide: it wraps into more rows when the items do not
// fit in one, as many as it takes.
BarLayout layout_bar(const MenuItems& items, const TextMeasure& measure, LONG width,
                     const theme::Metrics& metrics = theme::metrics());
PulldownLayout layout_pulldown(const MenuItems& items, const TextMeasure& measure,
                               const theme::Metrics& metrics = theme::metrics());

// The index of the rectangle holding the point, or -1.
int item_at(const std::vector<RECTL>& items, POINTL p);

} // namespace pm::win::menu

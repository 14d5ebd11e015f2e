#include "pmwin/menu_layout.h"

#include <algorithm>

namespace pm::win::menu {

BarLayout layout_bar(const MenuItems& items, const TextMeasure& measure, LONG width,
                     const theme::Metrics& m) {
    // Rows from the top down, each filled left to right while its items fit; an item wider
    // than the whole bar gets a row of its own and is cut at the bar's right edge. The rows
    // are placed below the bar's top first, as the height is known only at the end.
    const LONG row_height = measure.line_height + 2 * m.bar_padding_y;
    BarLayout layout;
    LONG x = 0, below_top = 0;
    for (const MenuItem& item : items) {
        const LONG cx = measure.width(shown_text(item.text).text) + 2 * m.bar_padding_x;
        if (x > 0 && x + cx > width) {
            below_top += row_height;
            x = 0;
        }
        layout.items.push_back(RECTL{x, -below_top - row_height, x + cx, -below_top});
        x += cx;
    }
    // A line at the bottom parts the bar from the client.
    layout.height = below_top + row_height + m.line;
    for (RECTL& r : layout.items) {
        r.yBottom += layout.height;
        r.yTop += layout.height;
    }
    return layout;
}

PulldownLayout layout_pulldown(const MenuItems& items, const TextMeasure& measure,
                               const theme::Metrics& m) {
    PulldownLayout layout;
    layout.items.resize(items.size());
    const LONG item_height = measure.line_height + 2 * m.item_padding_y;
    const auto height_of = [&](const MenuItem& item) {
        return item.is_separator() ? m.separator_height : item_height;
    };
    const auto columns = columns_of(items);
    LONG content_cy = 0;
    for (const auto& column : columns) {
        LONG cy = 0;
        for (int i : column)
            cy += height_of(items[i]);
        content_cy = std::max(content_cy, cy);
    }
    layout.cy = content_cy + 2 * m.bevel;
    LONG x = m.bevel;
    for (const auto& column : columns) {
        LONG text_cx = 0;
        for (int i : column)
            if (!items[i].is_separator())
                text_cx = std::max(text_cx, measure.width(shown_text(items[i].text).text));
        const LONG cx = m.check_width + text_cx + m.item_padding_right;
        LONG top = layout.cy - m.bevel;
        for (int i : column) {
            const LONG cy = height_of(items[i]);
            layout.items[i] = RECTL{x, top - cy, x + cx, top};
            top -= cy;
        }
        x += cx;
    }
    layout.cx = x + m.bevel;
    return layout;
}

int item_at(const std::vector<RECTL>& items, POINTL p) {
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const RECTL& r = items[i];
        if (p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop)
            return i;
    }
    return -1;
}

} // namespace pm::win::menu

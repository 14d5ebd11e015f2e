#include "pmwin/menu_paint.h"

#include "pmgpi.h"

namespace pm::win::menu {

namespace {

constexpr LONG face_colour = CLR_PALEGRAY;
constexpr LONG text_colour = CLR_BLACK;
constexpr LONG disabled_colour = CLR_DARKGRAY;
constexpr LONG highlight_colour = CLR_DARKBLUE;
constexpr LONG highlight_text_colour = CLR_WHITE;
constexpr LONG light_edge = CLR_WHITE;
constexpr LONG dark_edge = CLR_DARKGRAY;
constexpr LONG outer_dark_edge = CLR_BLACK;

void fill(HPS hps, const RECTL& r, LONG colour) {
    if (r.xLeft >= r.xRight || r.yBottom >= r.yTop)
        return;
    POINTL from{r.xLeft, r.yBottom}, to{r.xRight - 1, r.yTop - 1};
    GpiSetColor(hps, colour);
    GpiMove(hps, &from);
    GpiBox(hps, DRO_FILL, &to, 0, 0);
}

void line(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG colour) {
    POINTL from{x0, y0}, to{x1, y1};
    GpiSetColor(hps, colour);
    GpiMove(hps, &from);
    GpiLine(hps, &to);
}

// The item's text with its baseline at (x, baseline), the mnemonic underlined.
void draw_text(HPS hps, const MenuItem& item, LONG x, LONG baseline, LONG colour) {
    const ShownText shown = shown_text(item.text);
    POINTL at{x, baseline};
    GpiSetColor(hps, colour);
    GpiCharStringAt(hps, &at, static_cast<LONG>(shown.text.size()), shown.text.c_str());
    if (shown.mnemonic == std::string::npos)
        return;
    const char* text = shown.text.c_str();
    const LONG left = x + GpiQueryTextWidth(hps, static_cast<LONG>(shown.mnemonic), text);
    const LONG cx = GpiQueryTextWidth(hps, 1, text + shown.mnemonic);
    line(hps, left, baseline - 1, left + cx - 1, baseline - 1, colour);
}

void draw_check(HPS hps, LONG x, LONG middle, LONG colour) {
    for (LONG thick = 0; thick < 2; ++thick) {
        line(hps, x, middle + thick, x + 3, middle - 3 + thick, colour);
        line(hps, x + 3, middle - 3 + thick, x + 9, middle + 3 + thick, colour);
    }
}

LONG descender(HPS hps) {
    FONTMETRICS metrics{};
    GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
    return metrics.lMaxDescender;
}

void draw_bevel(HPS hps, LONG cx, LONG cy) {
    // Two rings, outer then inner: light at the top and left, dark at the bottom and right.
    const LONG top_left[2] = {face_colour, light_edge};
    const LONG bottom_right[2] = {outer_dark_edge, dark_edge};
    for (LONG i = 0; i < bevel; ++i) {
        line(hps, i, i, i, cy - 1 - i, top_left[i]);
        line(hps, i, cy - 1 - i, cx - 1 - i, cy - 1 - i, top_left[i]);
        line(hps, i, i, cx - 1 - i, i, bottom_right[i]);
        line(hps, cx - 1 - i, i, cx - 1 - i, cy - 1 - i, bottom_right[i]);
    }
}

} // namespace

void paint_bar(HPS hps, LONG cx, const MenuItems& items, const BarLayout& layout,
               const MenuState& state) {
    fill(hps, RECTL{0, 1, cx, layout.height}, face_colour);
    line(hps, 0, 0, cx - 1, 0, dark_edge);
    const LONG baseline_offset = bar_padding_y + descender(hps);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const RECTL& r = layout.items[i];
        LONG colour = items[i].is_disabled() ? disabled_colour : text_colour;
        if (state.active() && state.bar == i) {
            fill(hps, r, highlight_colour);
            colour = highlight_text_colour;
        }
        draw_text(hps, items[i], r.xLeft + bar_padding_x, r.yBottom + baseline_offset, colour);
    }
}

void paint_pulldown(HPS hps, const MenuItems& items, const PulldownLayout& layout, int selected) {
    fill(hps, RECTL{0, 0, layout.cx, layout.cy}, face_colour);
    draw_bevel(hps, layout.cx, layout.cy);
    const LONG baseline_offset = item_padding_y + descender(hps);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const MenuItem& item = items[i];
        const RECTL& r = layout.items[i];
        if (item.is_separator()) {
            const LONG middle = (r.yBottom + r.yTop) / 2;
            line(hps, r.xLeft + 2, middle, r.xRight - 3, middle, dark_edge);
            line(hps, r.xLeft + 2, middle - 1, r.xRight - 3, middle - 1, light_edge);
            continue;
        }
        LONG colour = item.is_disabled() ? disabled_colour : text_colour;
        if (i == selected) {
            fill(hps, r, highlight_colour);
            colour = highlight_text_colour;
        }
        if (item.is_checked())
            draw_check(hps, r.xLeft + 5, (r.yBottom + r.yTop) / 2, colour);
        draw_text(hps, item, r.xLeft + check_width, r.yBottom + baseline_offset, colour);
    }
}

} // namespace pm::win::menu

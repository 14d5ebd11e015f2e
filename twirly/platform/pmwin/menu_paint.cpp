/*
 * Draws the bar and the pull-downs from rectangles the layout worked out beforehand, with y
 * growing upwards. Both painters lay down the surface first, then for each item the highlight, if
 * it is the current one, and the text over it, since later output covers earlier. Both put the
 * baseline at the bottom padding plus the font's descender above the item's lower edge. The layout
 * must have been made for the same items, as its rectangles are looked up by item index.
 */
#include "pmwin/menu_paint.h"

#include "pmgpi.h"
#include "pmwin/dialog_paint.h"
#include "pmwin/theme.h"

namespace pm::win::menu {

namespace {

void fill(HPS hps, const RECTL& r, LONG colour) {
    if (r.xLeft >= r.xRight || r.yBottom >= r.yTop)
        return;
    // RECTL excludes its right and top edges while GpiBox draws both corners, hence the - 1: xLeft
    // 0 and xRight 10 fill columns 0 to 9.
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
    // The width of the characters before the mnemonic gives the start of its underline, which lies
    // directly below the baseline.
    const LONG left = x + GpiQueryTextWidth(hps, static_cast<LONG>(shown.mnemonic), text);
    const LONG cx = GpiQueryTextWidth(hps, 1, text + shown.mnemonic);
    fill(hps, RECTL{left, baseline - theme::metrics().line, left + cx, baseline}, colour);
}

// A tick whose short stroke falls from (x, middle) and whose long stroke rises from there.
void draw_check(HPS hps, LONG x, LONG middle, LONG colour) {
    const theme::Metrics& m = theme::metrics();
    const LONG s = m.check_size;
    // With s = 3 the tick runs from (x, middle) down to (x + 3, middle - 3) and up to (x + 9,
    // middle + 3). Each pass repeats it one pixel higher to thicken it.
    for (LONG thick = 0; thick < 2 * m.line; ++thick) {
        line(hps, x, middle + thick, x + s, middle - s + thick, colour);
        line(hps, x + s, middle - s + thick, x + 3 * s, middle + s + thick, colour);
    }
}

LONG descender(HPS hps) {
    FONTMETRICS metrics{};
    GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
    return metrics.lMaxDescender;
}

void draw_bevel(HPS hps, LONG cx, LONG cy) {
    // An outer ring that is dark only at the bottom and right, then the raised bevel.
    const theme::Metrics& m = theme::metrics();
    // The box names its last pixels, hence the - 1. The ring takes m.line of the edge and the
    // raised part the rest, m.bevel in total.
    const PixelBox whole{0, 0, cx - 1, cy - 1};
    edge_box(hps, whole, m.line, theme::surface_colour, theme::outline_colour);
    bevel_box(hps, whole.inset(m.line), m.bevel - m.line, true);
}

} // namespace

void paint_bar(HPS hps, LONG cx, const MenuItems& items, const BarLayout& layout,
               const MenuState& state) {
    const theme::Metrics& m = theme::metrics();
    fill(hps, RECTL{0, m.line, cx, layout.height}, theme::surface_colour);
    fill(hps, RECTL{0, 0, cx, m.line}, theme::dark_edge_colour);
    const LONG baseline_offset = m.bar_padding_y + descender(hps);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const RECTL& r = layout.items[i];
        LONG colour = items[i].is_disabled() ? theme::disabled_text_colour : theme::text_colour;
        if (state.active() && state.bar == i) {
            fill(hps, r, theme::highlight_colour);
            // Replaces the disabled colour too, so a disabled item that is selected looks like any
            // other selected one.
            colour = theme::highlight_text_colour;
        }
        draw_text(hps, items[i], r.xLeft + m.bar_padding_x, r.yBottom + baseline_offset, colour);
    }
}

void paint_pulldown(HPS hps, const MenuItems& items, const PulldownLayout& layout, int selected) {
    fill(hps, RECTL{0, 0, layout.cx, layout.cy}, theme::surface_colour);
    draw_bevel(hps, layout.cx, layout.cy);
    const theme::Metrics& m = theme::metrics();
    const LONG baseline_offset = m.item_padding_y + descender(hps);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const MenuItem& item = items[i];
        const RECTL& r = layout.items[i];
        if (item.is_separator()) {
            // With r from 10 to 20 and a line of 1, row 15 is dark and row 14 light, which gives
            // the etched look.
            const LONG middle = (r.yBottom + r.yTop) / 2;
            const LONG left = r.xLeft + m.separator_inset, right = r.xRight - m.separator_inset;
            fill(hps, RECTL{left, middle, right, middle + m.line}, theme::dark_edge_colour);
            fill(hps, RECTL{left, middle - m.line, right, middle}, theme::light_edge_colour);
            continue;
        }
        LONG colour = item.is_disabled() ? theme::disabled_text_colour : theme::text_colour;
        // A selected of -1 matches no index, so nothing is highlighted.
        if (i == selected) {
            fill(hps, r, theme::highlight_colour);
            colour = theme::highlight_text_colour;
        }
        if (item.is_checked())
            draw_check(hps, r.xLeft + m.check_left, (r.yBottom + r.yTop) / 2, colour);
        draw_text(hps, item, r.xLeft + m.check_width, r.yBottom + baseline_offset, colour);
    }
}

} // namespace pm::win::menu

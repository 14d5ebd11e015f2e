/*
 * Draws the dialog surfaces from filled pixel boxes and places their text. A box includes its edge
 * pixels on all four sides and has its origin at the lower left, so a width is right - left + 1.
 * Frames, bevels and dots all come down to fill_box, which, like draw_text, leaves its colour set
 * in the presentation space. Measuring works with or without a presentation space; dialog_units
 * uses the latter to lay a dialog out before its window exists.
 */
#include "pmwin/dialog_paint.h"

#include <algorithm>

#include "pmgpi/text_metrics.h"

#include "pmwin.h"

namespace pm::win {

PixelBox whole_window(HWND hwnd) {
    // The rectangle's right and top lie one past the last pixel: a 100 by 20 window gives the box
    // 0..99 by 0..19.
    RECTL r{0, 0, 0, 0};
    WinQueryWindowRect(hwnd, &r);
    return PixelBox{0, 0, r.xRight - 1, r.yTop - 1};
}

bool pointer_within(HWND hwnd, MPARAM mp1) {
    // The halves of mp1 are unsigned; the cast turns 0xFFFF into -1, a point just left of the
    // window.
    const auto x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    const auto y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    const PixelBox box = whole_window(hwnd);
    return x >= box.left && x <= box.right && y >= box.bottom && y <= box.top;
}

void fill_box(HPS hps, const PixelBox& box, LONG colour) {
    if (box.empty())
        return;
    POINTL a{box.left, box.bottom}, b{box.right, box.top};
    GpiSetColor(hps, colour);
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
}

void frame_box(HPS hps, const PixelBox& box, LONG width, LONG colour) {
    // Each turn draws one ring further in, and a width too large for the box ends at its middle.
    for (LONG i = 0; i < width; ++i) {
        const PixelBox b = box.inset(i);
        if (b.empty())
            return;
        fill_box(hps, {b.left, b.top, b.right, b.top}, colour);
        fill_box(hps, {b.left, b.bottom, b.right, b.bottom}, colour);
        fill_box(hps, {b.left, b.bottom, b.left, b.top}, colour);
        fill_box(hps, {b.right, b.bottom, b.right, b.top}, colour);
    }
}

void edge_box(HPS hps, const PixelBox& box, LONG width, LONG top_left, LONG bottom_right) {
    for (LONG i = 0; i < width; ++i) {
        const PixelBox b = box.inset(i);
        if (b.empty())
            return;
        fill_box(hps, {b.left, b.bottom, b.right, b.bottom}, bottom_right);
        fill_box(hps, {b.right, b.bottom, b.right, b.top}, bottom_right);
        // These two runs stop a pixel short, so the top-right and bottom-left corners keep the
        // bottom_right colour.
        fill_box(hps, {b.left, b.top, b.right - 1, b.top}, top_left);
        fill_box(hps, {b.left, b.bottom + 1, b.left, b.top}, top_left);
    }
}

void bevel_box(HPS hps, const PixelBox& box, LONG width, bool raised) {
    const LONG light = theme::light_edge_colour, dark = theme::dark_edge_colour;
    edge_box(hps, box, width, raised ? light : dark, raised ? dark : light);
}

void dotted_box(HPS hps, const PixelBox& box, LONG colour) {
    if (box.empty())
        return;
    // The loops step by twice this, so it must be positive or they would never end.
    const LONG dot = theme::metrics().line;
    const auto clipped = [&](PixelBox b) {
        // Only the last dot can overrun: with dots of 2 in a box 0..8 they start at 0, 4 and 8,
        // and the last is cut to one pixel.
        return PixelBox{b.left, b.bottom, std::min(b.right, box.right), std::min(b.top, box.top)};
    };
    for (LONG x = box.left; x <= box.right; x += 2 * dot) {
        fill_box(hps, clipped({x, box.top - dot + 1, x + dot - 1, box.top}), colour);
        fill_box(hps, clipped({x, box.bottom, x + dot - 1, box.bottom + dot - 1}), colour);
    }
    for (LONG y = box.bottom; y <= box.top; y += 2 * dot) {
        fill_box(hps, clipped({box.left, y, box.left + dot - 1, y + dot - 1}), colour);
        fill_box(hps, clipped({box.right - dot + 1, y, box.right, y + dot - 1}), colour);
    }
}

LONG centred_baseline(HPS hps, const PixelBox& box) {
    FONTMETRICS m{};
    GpiQueryFontMetrics(hps, sizeof m, &m);
    const LONG height = box.top - box.bottom + 1;
    // The line reaches from descender pixels below the baseline to ascender pixels above it;
    // the baseline's own row belongs to the upper part.
    return box.bottom + (height - (m.lMaxAscender + m.lMaxDescender)) / 2 + m.lMaxDescender;
}

LONG letters_baseline(HPS hps, const PixelBox& box) {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const auto ink = gpi::text_ink(letters);
    if (!ink)
        return centred_baseline(hps, box);
    const LONG height = box.top - box.bottom + 1;
    // Only the part above the baseline is centred, so tails as in "g" hang below it: height 20 and
    // 10 above give row 5.
    return box.bottom + (height - ink->above) / 2;
}

LONG text_width(HPS hps, std::string_view text) {
    return GpiQueryTextWidth(hps, static_cast<LONG>(text.size()), text.data());
}

LONG measure_text(std::string_view text) {
    // Zero stands for no measurement; dialog_units then keeps its built-in fractions.
    return gpi::text_width(text).value_or(0);
}

FONTMETRICS font_metrics() {
    return gpi::font_metrics().value_or(FONTMETRICS{});
}

void draw_text(HPS hps, LONG x, LONG baseline, std::string_view text, LONG colour) {
    if (text.empty())
        return;
    POINTL at{x, baseline};
    GpiSetColor(hps, colour);
    GpiCharStringAt(hps, &at, static_cast<LONG>(text.size()), text.data());
}

void draw_title_bar(HPS hps, const PixelBox& bar, std::string_view text, bool active) {
    fill_box(hps, bar, active ? theme::title_colour : theme::inactive_title_colour);
    const LONG x = bar.left + (bar.right - bar.left + 1 - text_width(hps, text)) / 2;
    // A title wider than the bar would get a start left of it; the padding wins, so its beginning
    // stays visible.
    draw_text(hps, std::max(bar.left + theme::metrics().title_padding, x),
              centred_baseline(hps, bar), text,
              active ? theme::title_text_colour : theme::inactive_title_text_colour);
}

} // namespace pm::win

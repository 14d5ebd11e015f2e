/*
 * Keeps one process-wide set of drawing measures and rebuilds it whenever the density changes.
 * Each measure is a 96-dpi default rounded to the new density, or is put together from measures
 * that were. Readers get a reference to the one stored object, so a later density change shows
 * through it.
 */
#include "pmwin/theme.h"

#include <algorithm>
#include <cassert>

#include "driver/driver.h"

namespace pm::win::theme {

namespace {

Metrics metrics_at(int dpi) {
    const Metrics plain;
    Metrics m;
    m.line = scaled(plain.line, dpi);
    m.bevel = scaled(plain.bevel, dpi);
    // Composed rather than scaled on its own, so that it stays the sum of what it holds.
    m.dialog_border = m.line + m.bevel;
    // A sum as well: at 144 dpi it is 5 + 2 = 7, where scaling the plain 4 would give 6 and leave
    // a gap thinner than a line.
    m.size_border = m.dialog_border + m.line;
    // The dots stand clear of the text by at least their own width.
    m.focus_gap = m.line;
    m.close_cross = 2 * m.line;
    m.default_outline = 2 * m.line;
    m.title_padding = scaled(plain.title_padding, dpi);
    m.field_margin = scaled(plain.field_margin, dpi);
    m.bar_padding_x = scaled(plain.bar_padding_x, dpi);
    m.bar_padding_y = scaled(plain.bar_padding_y, dpi);
    m.item_padding_y = scaled(plain.item_padding_y, dpi);
    m.check_width = scaled(plain.check_width, dpi);
    m.check_left = scaled(plain.check_left, dpi);
    m.check_size = scaled(plain.check_size, dpi);
    m.item_padding_right = scaled(plain.item_padding_right, dpi);
    m.separator_height = scaled(plain.separator_height, dpi);
    m.separator_inset = scaled(plain.separator_inset, dpi);
    return m;
}

Metrics& current() {
    static Metrics m = metrics_at(driver::plain_dpi);
    return m;
}

} // namespace

LONG scaled(LONG plain, int dpi) {
    const LONG half = driver::plain_dpi / 2;
    // Adding half before dividing rounds to the nearest pixel: 3 at 144 dpi is (432 + 48) / 96 =
    // 5.
    const LONG s = (plain * dpi + half) / driver::plain_dpi;
    return plain > 0 && s < 1 ? 1 : s;
}

LONG focus_inset(LONG room) {
    const Metrics& m = metrics();
    // With a line and a gap of 1 each, a room of 3 gives 1 and a room of 2 gives 0.
    return std::clamp<LONG>(room - m.line - m.focus_gap, 0, m.line);
}

void set_dots_per_inch(int dpi) {
    assert(dpi > 0 && "set_dots_per_inch: a density is positive");
    current() = metrics_at(dpi);
}

const Metrics& metrics() {
    return current();
}

} // namespace pm::win::theme

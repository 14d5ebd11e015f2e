// Drawing shared by the dialog window, its controls, the message box and the menus, in the
// theme's colours and widths.
#pragma once

#include <string_view>

#include "pmgpi.h"
#include "pmwin/theme.h"

namespace pm::win {

// Window pixels, both corners included.
struct PixelBox {
    LONG left = 0, bottom = 0, right = -1, top = -1;
    bool empty() const { return left > right || bottom > top; }
    PixelBox inset(LONG by) const { return {left + by, bottom + by, right - by, top - by}; }
};

PixelBox whole_window(HWND hwnd);
// Whether a pointer message's position (its mp1) lies within the window.
bool pointer_within(HWND hwnd, MPARAM mp1);

void fill_box(HPS hps, const PixelBox& box, LONG colour);
// A rectangle `width` pixels wide just inside the box.
void frame_box(HPS hps, const PixelBox& box, LONG width, LONG colour);
// An edge `width` pixels wide just inside the box, one colour at the top and left and another
// at the bottom and right.
void edge_box(HPS hps, const PixelBox& box, LONG width, LONG top_left, LONG bottom_right);
// A bevel: light at the top and left and dark at the bottom and right when raised, the other
// way round when sunken.
void bevel_box(HPS hps, const PixelBox& box, LONG width, bool raised);
// The box's outline in dots and gaps of the theme's line width.
void dotted_box(HPS hps, const PixelBox& box, LONG colour);

// The system font's metrics, outside painting.
FONTMETRICS font_metrics();

// The baseline that centres one line of text vertically in the box.
LONG centred_baseline(HPS hps, const PixelBox& box);
// The baseline that centres the font's letters (from the baseline to the top of the tallest)
// in the box: a label on a control whose face its line would nearly fill, so that the room
// left above and below the label's ink is shared evenly.
LONG letters_baseline(HPS hps, const PixelBox& box);
LONG text_width(HPS hps, std::string_view text);
// The same width outside painting, from a scratch presentation space.
LONG measure_text(std::string_view text);
void draw_text(HPS hps, LONG x, LONG baseline, std::string_view text, LONG colour);
// A title bar filling the box, the text centred in it (from the left where it is too wide),
// in the active or the inactive colours.
void draw_title_bar(HPS hps, const PixelBox& bar, std::string_view text, bool active);

} // namespace pm::win

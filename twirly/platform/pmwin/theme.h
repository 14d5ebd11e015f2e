// The one look of every control, menu and dialog: the palette, and the widths and spacings
// they share, in device pixels at the desktop's density. Everything drawn by the platform
// takes its colours and sizes from here.
#pragma once

#include "pmgpi.h"

namespace pm::win::theme {

// Palette, as colour table indices.
inline constexpr LONG surface_colour = CLR_PALEGRAY;
inline constexpr LONG text_colour = CLR_BLACK;
inline constexpr LONG disabled_text_colour = CLR_DARKGRAY;
inline constexpr LONG light_edge_colour = CLR_WHITE;
inline constexpr LONG dark_edge_colour = CLR_DARKGRAY;
inline constexpr LONG outline_colour = CLR_BLACK; // dialog borders, outer edge of a pull-down
inline constexpr LONG field_colour = CLR_WHITE;
inline constexpr LONG highlight_colour = CLR_DARKBLUE;
inline constexpr LONG highlight_text_colour = CLR_WHITE;
inline constexpr LONG title_colour = CLR_DARKBLUE;
inline constexpr LONG title_text_colour = CLR_WHITE;
inline constexpr LONG inactive_title_colour = CLR_DARKGRAY;
inline constexpr LONG inactive_title_text_colour = CLR_PALEGRAY;

struct Metrics {
    LONG line = 1;          // a thin line: outlines, separators, the caret, underlines, focus dots
    LONG focus_gap = 1;     // the least space between the focus dots and the label's ink
    LONG bevel = 2;         // a raised or sunken edge
    LONG dialog_border = 3; // FS_DLGBORDER: an outline, then a raised bevel
    LONG size_border = 4;   // a frame's own sizing border: the dialog border and a gap
    LONG close_cross = 2;   // the strokes of the close control's cross
    LONG default_outline = 2; // the default push button's heavier outline
    LONG title_padding = 2;   // above and below a dialog title's text, and left of it
    LONG field_margin = 2;    // ES_MARGIN: between the sunken border and the text
    LONG bar_padding_x = 8;   // each side of a bar item's text
    LONG bar_padding_y = 3;   // above and below the bar's text
    LONG item_padding_y = 2;  // above and below a pull-down item's text
    LONG check_width = 18;    // left of a pull-down item's text, room for the check mark
    LONG check_left = 5;      // the check mark's left end within that room
    LONG check_size = 3;      // the short stroke of the check mark; the long one is twice that
    LONG item_padding_right = 14;
    LONG separator_height = 6;
    LONG separator_inset = 2; // each end of a separator's etched line
};

// How far inside a control's face its focus dots stand on a side where `room` pixels lie
// between the face's edge and the label's ink: a line's width, or less, down to none, where
// that would bring the dots nearer the ink than `focus_gap`.
LONG focus_inset(LONG room);

// Sizes the metrics for `dpi` (positive), the window manager's density; 96 until it says
// otherwise.
void set_dots_per_inch(int dpi);
// The metrics at the current density.
const Metrics& metrics();
// A length of the classic 96-dpi desktop at `dpi`, rounded to whole device pixels; a positive
// length never rounds to nothing.
LONG scaled(LONG plain, int dpi);

} // namespace pm::win::theme

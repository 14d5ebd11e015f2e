// A frame's own decorations, for hosts that leave them to the program: a sizing border
// around the frame, and in it a title bar (FCF_TITLEBAR) with the close control (FCF_SYSMENU)
// at its right end. They are frame controls like the menu bar: FID_TITLEBAR and FID_SYSMENU
// are children of the frame, and the border is the frame's own window, left bare by its
// children.
#pragma once

#include <cstdint>

#include "pmwin/window_manager.h"

namespace pm::win {

// Creates or destroys the frame's title bar and close control so that they exist exactly
// when the host does not decorate the frame.
void update_own_decorations(HWND frame);
// Whether the frame draws its own decorations now.
bool has_own_decorations(HWND frame);

// Where the frame's own decorations leave room for the menu bar and the client.
struct DecorationInsets {
    LONG border = 0; // on every side
    LONG title = 0;  // the title bar below the top border
};
DecorationInsets decoration_insets(HWND frame);
// The same for a frame of `style` that is yet to be made, with its own decorations or none.
DecorationInsets decoration_insets(ULONG style, bool own);
// Puts the title bar and the close control in their places for the frame's size.
void place_own_decorations(HWND frame, const DecorationInsets& insets);
// The sizing border, painted by the frame within its own window.
void paint_sizing_border(HPS hps, HWND frame, LONG border);

// The edges (driver::Edge bits) a press at x, y of a cx by cy frame pulls, window pixels with
// y upwards: a point within `border` of an edge pulls it, and one within `corner` of a
// corner along the border pulls both edges of that corner.
std::uint8_t edges_at(LONG cx, LONG cy, LONG x, LONG y, LONG border, LONG corner);

// The frame's answers to pointer messages on its sizing border.
void track_sizing_border(HWND frame, USHORT msg, MPARAM mp1);

// The frame becomes the window the user works in, as a click into it makes it.
void activate_frame(HWND frame);

void register_frame_control_classes(WindowManager& wm);

inline constexpr const char* titlebar_class = "#titlebar";
inline constexpr const char* close_control_class = "#closecontrol";

} // namespace pm::win

// Text measurement without a presentation space, for laying out menus and controls before
// anything is painted. They measure exactly as GpiQueryTextWidth, GpiQueryFontMetrics and
// GpiCharStringAt do.
#pragma once

#include <optional>
#include <string_view>

#include "pmgpi.h"

namespace pm::gpi {

// Width in window pixels of code page 850 text; nothing when no font could be loaded.
std::optional<LONG> text_width(std::string_view cp850);
// The rows the glyphs of code page 850 text cover: `above` rows from the baseline's row up,
// `below` rows under it (negative when all of it stands higher); nothing when no font could be
// loaded or the text draws nothing.
struct TextInk {
    LONG above = 0, below = 0;
};
std::optional<TextInk> text_ink(std::string_view cp850);
// The font's metrics in window pixels; nothing when no font could be loaded.
std::optional<FONTMETRICS> font_metrics();
// The density text is drawn and measured at from now on (96 until set).
void set_font_dpi(int dpi);

} // namespace pm::gpi

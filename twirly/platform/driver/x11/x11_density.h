// The desktop's density on X11, from the two places desktops publish it: the XSETTINGS
// manager's Xft/DPI (GNOME's settings daemon, Xfce), and Xft.dpi in the X resource database
// (the RESOURCE_MANAGER property of the root window: KDE, xrdb -merge). Both are read again
// when they change; XSETTINGS wins where both are set, as GTK has it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pm::driver::x11 {

// The value of the Xft.dpi resource in the text of a resource database (lines of
// "name:<tab>value"), rounded to a whole number; nothing when the resource is missing or is
// not a positive number.
std::optional<int> xft_dpi_of(std::string_view resources);

// The Xft/DPI integer (in 1024ths of a dot per inch) of an _XSETTINGS_SETTINGS property,
// rounded to a whole number; nothing when the settings lack it, hold no sensible value, or are
// cut short.
std::optional<int> xsettings_dpi_of(std::span<const std::uint8_t> settings);

} // namespace pm::driver::x11

// The desktop's density on X11: Xft.dpi in the X resource database, which GNOME, KDE and Xfce
// set (xrdb -merge by hand does the same) and by which Qt and GTK size their text. Read, as
// they read it, from the RESOURCE_MANAGER property of the root window, and read again when
// that property changes.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>

// SDL_syswm.h brings in Xlib, whose macros clash with much else.
struct SDL_SysWMmsg;

namespace pm::driver::sdl {

// The value of the Xft.dpi resource in the text of a resource database (lines of
// "name:<tab>value"), rounded to a whole number; nothing when the resource is missing or is
// not a positive number.
std::optional<int> xft_dpi_of(std::string_view resources);

// The density of the display SDL was asked to open, over a short connection of its own: SDL
// offers its connection only through a window, and the first window's size already depends
// on the density. The plain density when the display gives none.
int read_x11_density_at_start();
// From now on the root window's property changes come as SDL_SYSWMEVENTs (see
// x11_density_change). Does nothing on other video drivers.
void watch_x11_density(SDL_Window* window);
// The density after the resource database that an SDL_SYSWMEVENT reports changed; nothing
// when the event is no such change.
std::optional<int> x11_density_change(const ::SDL_SysWMmsg* message);

} // namespace pm::driver::sdl

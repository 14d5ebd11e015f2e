// Exposes on X11, told apart by when the X server made them: SDL 2.26 reports each as a bare
// window event, but the X event carries the serial number of the last request the server had
// handled, so an expose made before a picture of the whole window was put is answered by it.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

namespace pm::driver::sdl {

struct X11Expose {
    unsigned long xwindow = 0;
    unsigned long serial = 0; // the last request the server had handled when it lost the pixels
};

// The serial number the next request to the window's X server will have; 0 when the video
// driver is not X11.
unsigned long x11_next_request(SDL_Window* window);
// The expose an SDL_SYSWMEVENT carries, if it carries one.
std::optional<X11Expose> x11_expose(const SDL_SysWMmsg* message);

} // namespace pm::driver::sdl

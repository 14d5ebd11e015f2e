// The program's icon on a host window (_NET_WM_ICON under X11), for task switchers.
#pragma once

#include <SDL.h>

namespace pm::driver::sdl {

// Does nothing when the program has no icon.
void give_program_icon(SDL_Window* window);

} // namespace pm::driver::sdl

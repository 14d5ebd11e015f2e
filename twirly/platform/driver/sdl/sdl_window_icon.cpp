#include "driver/sdl/sdl_window_icon.h"

#include "driver/program_icon.h"

namespace pm::driver::sdl {

void give_program_icon(SDL_Window* window) {
    const ProgramIcon* icon = program_icon();
    if (!icon)
        return;
    // SDL only reads the pixels: it copies them into the host's property at once.
    void* pixels = const_cast<std::uint32_t*>(icon->pixels.data());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, icon->size, icon->size, 32, icon->size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return; // out of memory: the window goes without an icon
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

} // namespace pm::driver::sdl

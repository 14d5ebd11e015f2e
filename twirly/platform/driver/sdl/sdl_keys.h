// SDL keyboard codes and modifier states in the driver's own terms.
#pragma once

#include "driver/driver.h"

#include <SDL_keyboard.h>

#include <cstdint>

namespace pm::driver::sdl {

// Key::none for keys the window manager has no use for.
Key translate_key(SDL_Keycode code);
std::uint8_t translate_mods(Uint16 sdl_mods);

} // namespace pm::driver::sdl

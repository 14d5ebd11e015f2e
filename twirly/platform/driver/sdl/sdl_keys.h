// SDL keyboard codes and modifier states in the driver's own terms.
#pragma once

#include "driver/driver.h"

#include <SDL_keyboard.h>

#include <cstdint>

namespace pm::driver::sdl {

// Key::none for keys the window manager has no use for. With Num Lock off the keypad moves
// the caret, as the keys printed on it say; with Num Lock on it types digits, which come as
// text.
Key translate_key(SDL_Keycode code, Uint16 sdl_mods = KMOD_NONE);
std::uint8_t translate_mods(Uint16 sdl_mods);

// Whether a character the host typed while `mods` were held is a command (Alt+F, Ctrl+S) that
// the window manager sees as the key `pressed`, not text. A character the modifier changed is
// text all the same: AltGr, which SDL reports as the right Alt, types '@' or '{' or the euro
// sign on many European layouts.
bool is_command_text(char32_t ch, SDL_Keycode pressed, std::uint8_t mods);

} // namespace pm::driver::sdl

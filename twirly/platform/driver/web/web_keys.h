// Browser keyboard events into the driver's keys and characters. Kept apart from the browser
// glue so that the rules can be tested natively.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/driver.h"

namespace pm::driver::web {

// DOM modifier bits as the page's glue records them.
enum DomModifier : std::uint8_t { dom_shift = 1, dom_ctrl = 2, dom_alt = 4, dom_meta = 8 };

// The key of a keydown or keyup event from its `code` (the physical key) and `key` (what the
// layout makes of it): a printable key is the character on its unshifted cap, a letter in
// the user's layout, other printable keys by position; Key::none for keys the platform does
// not know.
Key translate_key(std::string_view code, std::string_view key);

// The character a keydown types, or 0: `key` is one character that is text by the rule of
// every driver (core/typed_text.h: not a control character, nor an accelerator or a
// mnemonic), and Meta is not held. `translated`
// is the key of the event (translate_key); Ctrl+Alt with another character is AltGr, as
// browsers on Windows report it.
char32_t typed_character(std::string_view key, Key translated, std::uint8_t dom_mods);

// The characters of what an input event inserted (an on-screen keyboard's or an input
// method's text, UTF-8): control characters and malformed bytes left out.
std::vector<char32_t> characters_of(std::string_view utf8);

std::uint8_t translate_mods(std::uint8_t dom_mods);

} // namespace pm::driver::web

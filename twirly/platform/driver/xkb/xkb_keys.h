// A keyboard that xkbcommon describes (a Wayland compositor's keymap, an X server's), in the
// driver's terms: the one translation of keys, modifiers and typed text for every driver
// whose host speaks xkb.
#pragma once

#include "driver/driver.h"

#include <xkbcommon/xkbcommon.h>

namespace pm::driver::xkb {

// `base` is the key's symbol on its first shift level (what the layout prints on the key),
// `effective` the symbol with the modifiers now in force (keypad keys follow Num Lock).
Key translate_keysym(xkb_keysym_t base, xkb_keysym_t effective);

// The Shift, Ctrl and Alt in force in `state`.
std::uint8_t modifiers_of(xkb_state* state);

// What pressing `keycode` in `state` means: the key of ours (Key::none for a key we do not
// name) and the character it types, 0 when it types none that is text (core/typed_text.h:
// control characters, commands).
struct KeyMeaning {
    Key key = Key::none;
    std::uint8_t mods = mod_none;
    char32_t text = 0;
};
KeyMeaning meaning_of(xkb_state* state, xkb_keycode_t keycode);

} // namespace pm::driver::xkb

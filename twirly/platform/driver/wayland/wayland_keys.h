// The compositor's keys (xkb keysyms) in the driver's terms.
#pragma once

#include "driver/driver.h"

#include <xkbcommon/xkbcommon.h>

namespace pm::driver::wayland {

// `base` is the key's symbol on its first shift level (what the layout prints on the key),
// `effective` the symbol with the modifiers now in force (keypad keys follow Num Lock).
Key translate_keysym(xkb_keysym_t base, xkb_keysym_t effective);

// Whether the character typed with the key is the key's own letter under Ctrl or Alt: a
// command (Alt+O), which the window manager has as a key already, not text.
bool is_command_text(char32_t ch, Key key, std::uint8_t mods);

} // namespace pm::driver::wayland

// Which characters that keys type are text for the focus window, on every host.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace pm::driver::core {

// Whether the character typed with the key makes a command, which the window manager has as a
// key already, not text: anything under Ctrl alone (Ctrl+C, whatever letter the layout puts on
// the key), and the key's own letter under Alt (Alt+O, Ctrl+Alt+O).
bool is_command_text(char32_t ch, Key key, std::uint8_t mods);

// Control characters come from named keys (Enter, Tab, Backspace), never as text.
inline bool is_control_character(char32_t ch) {
    return ch < 0x20 || ch == 0x7F;
}

// Whether `ch`, typed by `key` with `mods` held, is text: neither a control character nor a
// command. A character that Alt changed (AltGr, which some hosts report as Ctrl+Alt, or an
// Option key's letters) is text.
inline bool is_typed_text(char32_t ch, Key key, std::uint8_t mods) {
    return ch != 0 && !is_control_character(ch) && !is_command_text(ch, key, mods);
}

} // namespace pm::driver::core

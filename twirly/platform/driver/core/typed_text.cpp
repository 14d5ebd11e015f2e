/*
 * Tells commands from text by the modifiers held.
 */
#include "driver/core/typed_text.h"

namespace pm::driver::core {

bool is_command_text(char32_t ch, Key key, std::uint8_t mods) {
    if (!(mods & (mod_ctrl | mod_alt)))
        return false;
    if (!(mods & mod_alt))
        return true;
    // Only ASCII capitals fold, so Alt+Shift+O still matches its key 'o'.
    const char32_t lower = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
    return lower == static_cast<char32_t>(key);
}

} // namespace pm::driver::core

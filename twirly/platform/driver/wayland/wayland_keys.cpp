/*
 * Maps xkb keysyms to the driver's keys and tells typed text from keyboard commands. Neither
 * function keeps state. The seat code first calls translate_keysym() and then gives its result to
 * is_command_text(), which relies on printable keys having their lower-case ASCII character as
 * their value.
 */
#include "driver/wayland/wayland_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace pm::driver::wayland {

Key translate_keysym(xkb_keysym_t base, xkb_keysym_t effective) {
    // Printable keys are named by their unshifted ASCII character, which is the keysym's value.
    if (base >= 0x20 && base <= 0x7E) {
        // A layout may have a capital on the first level; folding it keeps one Key per letter.
        const char lower = base >= 'A' && base <= 'Z' ? static_cast<char>(base - 'A' + 'a')
                                                      : static_cast<char>(base);
        return static_cast<Key>(lower);
    }
    if (effective >= XKB_KEY_F1 && effective <= XKB_KEY_F12)
        return static_cast<Key>(static_cast<int>(Key::f1) + (effective - XKB_KEY_F1));
    switch (effective) {
    case XKB_KEY_BackSpace:
        return Key::backspace;
    case XKB_KEY_Tab:
    // Shift+Tab usually yields this symbol instead of Tab; Shift itself is reported in the
    // modifiers.
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab:
        return Key::tab;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
        return Key::enter;
    case XKB_KEY_Escape:
        return Key::escape;
    case XKB_KEY_KP_Space:
        return Key::space;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
        return Key::left;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
        return Key::right;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
        return Key::up;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
        return Key::down;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
        return Key::home;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
        return Key::end;
    case XKB_KEY_Page_Up:
    case XKB_KEY_KP_Page_Up:
        return Key::page_up;
    case XKB_KEY_Page_Down:
    case XKB_KEY_KP_Page_Down:
        return Key::page_down;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert:
        return Key::insert;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
        return Key::del;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return Key::shift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        return Key::ctrl;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    // Many layouts give Meta for the Alt key while Shift is held, so both must map to the same
    // key.
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
        return Key::alt;
    default:
        break;
    }
    // Keypad digits with Num Lock on, and other keypad characters, are their characters.
    if (effective >= XKB_KEY_KP_0 && effective <= XKB_KEY_KP_9)
        return static_cast<Key>('0' + (effective - XKB_KEY_KP_0));
    return Key::none;
}

bool is_command_text(char32_t ch, Key key, std::uint8_t mods) {
    // Without Ctrl or Alt, a character is text whatever the key.
    if (!(mods & (mod_ctrl | mod_alt)))
        return false;
    // Folded because the key is lower-case: Alt+Shift+O types 'O', which becomes 'o', equals the
    // key and is a command. Alt+Shift+1 types '!', which differs from '1' and stays text.
    const char32_t lower = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
    return lower == static_cast<char32_t>(key);
}

} // namespace pm::driver::wayland

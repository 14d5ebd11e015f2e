/*
 * Turns one key press, looked up in an xkb state, into a key, a modifier mask and possibly a
 * character. meaning_of fetches two keysyms for the keycode, and translate_keysym goes by the
 * unmodified one for printable ASCII keys and by the current one for the rest. Key and mask then
 * help decide whether the character counts as text. The state is only read, so the caller must
 * have applied modifier changes to it beforehand.
 */
#include "driver/xkb/xkb_keys.h"
#include "driver/core/typed_text.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace pm::driver::xkb {

Key translate_keysym(xkb_keysym_t base, xkb_keysym_t effective) {
    // Printable keys are named by their unshifted ASCII character, which is the keysym's value.
    if (base >= 0x20 && base <= 0x7E) {
        const char lower = base >= 'A' && base <= 'Z' ? static_cast<char>(base - 'A' + 'a')
                                                      : static_cast<char>(base);
        return static_cast<Key>(lower);
    }
    // Relies on Key::f1 to Key::f12 being consecutive: XKB_KEY_F3 gives f1 + 2.
    if (effective >= XKB_KEY_F1 && effective <= XKB_KEY_F12)
        return static_cast<Key>(static_cast<int>(Key::f1) + (effective - XKB_KEY_F1));
    switch (effective) {
    case XKB_KEY_BackSpace:
        return Key::backspace;
    case XKB_KEY_Tab:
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
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
        return Key::alt;
    default:
        break;
    }
    // Keypad digits with Num Lock on, and other keypad characters, are their characters.
    if (effective >= XKB_KEY_KP_0 && effective <= XKB_KEY_KP_9)
        return static_cast<Key>('0' + (effective - XKB_KEY_KP_0));
    // Letters outside ASCII end here, such as udiaeresis; meaning_of can still report their text.
    return Key::none;
}

std::uint8_t modifiers_of(xkb_state* state) {
    std::uint8_t mods = mod_none;
    // The query returns -1 when the keymap lacks the modifier, so a plain truth test would count
    // it as held.
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= mod_shift;
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= mod_ctrl;
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= mod_alt;
    return mods;
}

KeyMeaning meaning_of(xkb_state* state, xkb_keycode_t keycode) {
    // Borrowed from the state without a new reference, so it must not be unreferenced here.
    xkb_keymap* keymap = xkb_state_get_keymap(state);
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycode);
    const xkb_keysym_t* base_syms = nullptr;
    const int base_count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &base_syms);
    // A key without symbols on its first level gets NoSymbol (0), which is below the ASCII range
    // and leaves the choice to the effective keysym.
    const xkb_keysym_t base = base_count > 0 ? base_syms[0] : XKB_KEY_NoSymbol;
    KeyMeaning meaning;
    meaning.key = translate_keysym(base, xkb_state_key_get_one_sym(state, keycode));
    meaning.mods = modifiers_of(state);
    const char32_t ch = xkb_state_key_get_utf32(state, keycode);
    // Needs key and mods filled in first: Alt+O on a US layout yields 'o' here, yet text stays 0.
    if (core::is_typed_text(ch, meaning.key, meaning.mods))
        meaning.text = ch;
    return meaning;
}

} // namespace pm::driver::xkb

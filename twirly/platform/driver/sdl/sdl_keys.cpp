/*
 * Turns SDL key codes and modifier masks into the driver's own values, without keeping any state.
 * SdlDriver's event translation calls translate_key and translate_mods for each key press and
 * release, and drops keys that come out as Key::none. For typed text it passes the last pressed
 * key and the translated modifiers to is_command_text, which decides whether a character is left
 * out.
 */
#include "driver/sdl/sdl_keys.h"

namespace pm::driver::sdl {

namespace {

// Key::none, as for keypad 5 and Enter, sends translate_key on to its main switch.
Key keypad_key(SDL_Keycode code) {
    switch (code) {
    case SDLK_KP_8:
        return Key::up;
    case SDLK_KP_2:
        return Key::down;
    case SDLK_KP_4:
        return Key::left;
    case SDLK_KP_6:
        return Key::right;
    case SDLK_KP_7:
        return Key::home;
    case SDLK_KP_1:
        return Key::end;
    case SDLK_KP_9:
        return Key::page_up;
    case SDLK_KP_3:
        return Key::page_down;
    case SDLK_KP_0:
        return Key::insert;
    case SDLK_KP_PERIOD:
        return Key::del;
    default:
        return Key::none;
    }
}

} // namespace

Key translate_key(SDL_Keycode code, Uint16 sdl_mods) {
    // SDL gives printable keys the character the layout puts on the unshifted key, which is
    // exactly the driver's code for them; letters already come in lower case.
    if (code >= 0x20 && code <= 0x7E)
        return static_cast<Key>(code);
    // With Num Lock on, a keypad digit matches nothing below either and ends as Key::none, so it
    // isn't reported both as a key and as text.
    if (!(sdl_mods & KMOD_NUM)) {
        if (const Key key = keypad_key(code); key != Key::none)
            return key;
    }
    // Backspace (8), Tab (9), Return (13) and Escape (27) lie below the printable range and Delete
    // (127) just above it, so the cast hasn't taken them.
    switch (code) {
    case SDLK_BACKSPACE:
        return Key::backspace;
    case SDLK_TAB:
        return Key::tab;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return Key::enter;
    case SDLK_ESCAPE:
        return Key::escape;
    case SDLK_F1:
        return Key::f1;
    case SDLK_F2:
        return Key::f2;
    case SDLK_F3:
        return Key::f3;
    case SDLK_F4:
        return Key::f4;
    case SDLK_F5:
        return Key::f5;
    case SDLK_F6:
        return Key::f6;
    case SDLK_F7:
        return Key::f7;
    case SDLK_F8:
        return Key::f8;
    case SDLK_F9:
        return Key::f9;
    case SDLK_F10:
        return Key::f10;
    case SDLK_F11:
        return Key::f11;
    case SDLK_F12:
        return Key::f12;
    case SDLK_LEFT:
        return Key::left;
    case SDLK_RIGHT:
        return Key::right;
    case SDLK_UP:
        return Key::up;
    case SDLK_DOWN:
        return Key::down;
    case SDLK_HOME:
        return Key::home;
    case SDLK_END:
        return Key::end;
    case SDLK_PAGEUP:
        return Key::page_up;
    case SDLK_PAGEDOWN:
        return Key::page_down;
    case SDLK_INSERT:
        return Key::insert;
    case SDLK_DELETE:
        return Key::del;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return Key::shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return Key::ctrl;
    case SDLK_LALT:
    case SDLK_RALT:
        return Key::alt;
    default:
        return Key::none;
    }
}

// Each mask covers the left and right key; Caps Lock, Num Lock and the rest are dropped.
std::uint8_t translate_mods(Uint16 sdl_mods) {
    std::uint8_t mods = mod_none;
    if (sdl_mods & KMOD_SHIFT)
        mods |= mod_shift;
    if (sdl_mods & KMOD_CTRL)
        mods |= mod_ctrl;
    if (sdl_mods & KMOD_ALT)
        mods |= mod_alt;
    return mods;
}

bool is_command_text(char32_t ch, SDL_Keycode pressed, std::uint8_t mods) {
    if (!(mods & (mod_ctrl | mod_alt)))
        return false;
    // The key code is the unshifted letter, so Alt+Shift+F gives 'F', folded to 'f', and matches;
    // AltGr+Q giving '@' doesn't match 'q' and stays text.
    const char32_t lower = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
    return lower == static_cast<char32_t>(pressed);
}

} // namespace pm::driver::sdl

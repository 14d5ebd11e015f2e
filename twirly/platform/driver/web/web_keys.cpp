#include "driver/web/web_keys.h"
#include "driver/core/typed_text.h"

#include <array>
#include <utility>

namespace pm::driver::web {

namespace {

struct Named {
    std::string_view name;
    Key key;
};

// KeyboardEvent.key values of the keys that are not characters.
constexpr std::array named_keys{
    Named{"Backspace", Key::backspace},
    Named{"Tab", Key::tab},
    Named{"Enter", Key::enter},
    Named{"Escape", Key::escape},
    Named{"F1", Key::f1},
    Named{"F2", Key::f2},
    Named{"F3", Key::f3},
    Named{"F4", Key::f4},
    Named{"F5", Key::f5},
    Named{"F6", Key::f6},
    Named{"F7", Key::f7},
    Named{"F8", Key::f8},
    Named{"F9", Key::f9},
    Named{"F10", Key::f10},
    Named{"F11", Key::f11},
    Named{"F12", Key::f12},
    Named{"ArrowLeft", Key::left},
    Named{"ArrowRight", Key::right},
    Named{"ArrowUp", Key::up},
    Named{"ArrowDown", Key::down},
    Named{"Home", Key::home},
    Named{"End", Key::end},
    Named{"PageUp", Key::page_up},
    Named{"PageDown", Key::page_down},
    Named{"Insert", Key::insert},
    Named{"Delete", Key::del},
    Named{"Shift", Key::shift},
    Named{"Control", Key::ctrl},
    Named{"Alt", Key::alt},
};

// KeyboardEvent.code of the punctuation keys, with the character on the unshifted cap of a
// US keyboard.
constexpr std::array<std::pair<std::string_view, char>, 12> punctuation_codes{{
    {"Minus", '-'},
    {"Equal", '='},
    {"BracketLeft", '['},
    {"BracketRight", ']'},
    {"Backslash", '\\'},
    {"Semicolon", ';'},
    {"Quote", '\''},
    {"Backquote", '`'},
    {"Comma", ','},
    {"Period", '.'},
    {"Slash", '/'},
    {"Space", ' '},
}};

// The code point of a `key` that is exactly one character, else 0.
char32_t single_character(std::string_view utf8) {
    if (utf8.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    std::size_t length = 1;
    char32_t ch = lead;
    if (lead >= 0xF0) {
        length = 4;
        ch = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        ch = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0x80) {
        return 0;
    }
    if (utf8.size() != length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        ch = (ch << 6) | (next & 0x3F);
    }
    return ch;
}

} // namespace

Key translate_key(std::string_view code, std::string_view key) {
    // The numeric keypad's Enter is "Enter" too; its digits type text but have no key here,
    // as with the other drivers.
    for (const Named& named : named_keys)
        if (key == named.name)
            return named.key;
    if (code.size() == 4 && code.starts_with("Key")) {
        // A letter as the layout places it (a French keyboard's KeyQ is 'a'), in lower case.
        const char32_t ch = single_character(key);
        if (ch >= U'a' && ch <= U'z')
            return static_cast<Key>(ch);
        if (ch >= U'A' && ch <= U'Z')
            return static_cast<Key>(ch - U'A' + U'a');
        return static_cast<Key>(code[3] - 'A' + 'a');
    }
    if (code.size() == 6 && code.starts_with("Digit"))
        return static_cast<Key>(code[5]);
    for (const auto& [name, ch] : punctuation_codes)
        if (code == name)
            return static_cast<Key>(ch);
    return Key::none;
}

char32_t typed_character(std::string_view key, Key translated, std::uint8_t dom_mods) {
    // Meta (Command) makes the browser's own shortcuts; the platform has no such modifier.
    if (dom_mods & dom_meta)
        return 0;
    const char32_t ch = single_character(key);
    return core::is_typed_text(ch, translated, translate_mods(dom_mods)) ? ch : 0;
}

std::vector<char32_t> characters_of(std::string_view utf8) {
    std::vector<char32_t> characters;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const char32_t ch = single_character(utf8.substr(at, length));
        if (ch != 0 && !core::is_control_character(ch))
            characters.push_back(ch);
        // A malformed sequence costs its first byte only, so that what follows still counts.
        at += ch ? length : 1;
    }
    return characters;
}

std::uint8_t translate_mods(std::uint8_t dom_mods) {
    std::uint8_t mods = mod_none;
    if (dom_mods & dom_shift)
        mods |= mod_shift;
    if (dom_mods & dom_ctrl)
        mods |= mod_ctrl;
    if (dom_mods & dom_alt)
        mods |= mod_alt;
    return mods;
}

} // namespace pm::driver::web

// The browser's keyboard events as the web driver turns them into keys and characters:
// the same keys the other drivers report for the same keystrokes.
#include <gtest/gtest.h>

#include "driver/web/web_keys.h"

using pm::driver::Key;
using namespace pm::driver::web;

TEST(WebKeys, KeysFromCodeAndKey) {
    struct Case {
        const char* code;
        const char* key;
        Key expected;
    };
    const Case cases[] = {
        {"KeyB", "b", Key('b')},
        {"KeyB", "B", Key('b')},        // Shift held: still the key 'b'
        {"KeyQ", "a", Key('a')},        // AZERTY: the letter the layout puts there
        {"KeyQ", "\xCE\xB1", Key('q')}, // a Greek layout: the key by position
        {"Digit1", "!", Key('1')},      // shifted digit: the unshifted cap
        {"Digit0", "0", Key('0')},
        {"Minus", "_", Key('-')},
        {"Slash", "/", Key('/')},
        {"Space", " ", Key::space},
        {"Tab", "Tab", Key::tab},
        {"Enter", "Enter", Key::enter},
        {"NumpadEnter", "Enter", Key::enter},
        {"Escape", "Escape", Key::escape},
        {"Backspace", "Backspace", Key::backspace},
        {"F10", "F10", Key::f10},
        {"ArrowDown", "ArrowDown", Key::down},
        {"Delete", "Delete", Key::del},
        {"AltLeft", "Alt", Key::alt},
        {"AltRight", "Alt", Key::alt},
        {"ControlLeft", "Control", Key::ctrl},
        {"ShiftRight", "Shift", Key::shift},
        {"Numpad5", "5", Key::none}, // types '5' as text, as with the other drivers
        {"AltRight", "AltGraph", Key::none},
        {"MetaLeft", "Meta", Key::none},
        {"", "Unidentified", Key::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translate_key(c.code, c.key), c.expected) << c.code << " / " << c.key;
}

// The rule of every driver: no control characters, nothing under Ctrl alone (an accelerator,
// whatever the layout puts on the key) and under Alt no key's own letter (a mnemonic), but
// what Ctrl+Alt makes of a key (AltGr, as browsers on Windows report it) is text.
TEST(WebKeys, TextIsOneCharacterNotACommandAndWithoutMeta) {
    struct Case {
        const char* code;
        const char* key;
        std::uint8_t mods;
        char32_t expected;
    };
    const Case cases[] = {
        {"KeyA", "a", 0, U'a'},
        {"KeyA", "A", dom_shift, U'A'},
        {"Space", " ", 0, U' '},
        {"Quote", "\xC3\xA9", 0, U'\u00E9'},            // é, two UTF-8 bytes
        {"KeyE", "\xE2\x82\xAC", 0, U'\u20AC'},         // €, three bytes
        {"KeyA", "\xF0\x9F\x98\x80", 0, U'\U0001F600'}, // four bytes
        {"KeyB", "b", dom_alt, 0},                      // a mnemonic, not text
        {"KeyC", "c", dom_ctrl, 0},                     // an accelerator
        {"KeyC", "C", dom_ctrl | dom_shift, 0},
        {"Digit1", "1", dom_alt, 0},
        {"KeyC", "\xD1\x81", dom_ctrl, 0}, // Ctrl+C on a Russian layout
        {"Digit1", "!", dom_ctrl | dom_shift, 0},
        {"KeyQ", "@", dom_ctrl | dom_alt, U'@'},                 // AltGr+Q on a German layout
        {"KeyE", "\xE2\x82\xAC", dom_ctrl | dom_alt, U'\u20AC'}, // AltGr+E
        {"Digit7", "{", dom_ctrl | dom_alt, U'{'},               // AltGr+7
        {"KeyV", "v", dom_meta, 0},
        {"KeyQ", "@", dom_ctrl | dom_alt | dom_meta, 0},
        {"Enter", "Enter", 0, 0},
        {"Tab", "Tab", 0, 0},
        {"Quote", "Dead", 0, 0},
        {"", "", 0, 0},
        {"Delete", "\x7F", 0, 0},
        {"KeyA", "\xC3", 0, 0},     // cut short
        {"KeyA", "\xC3\x28", 0, 0}, // not a continuation byte
        {"KeyA", "\x80", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typed_character(c.key, translate_key(c.code, c.key), c.mods), c.expected)
            << c.code << " / " << c.key;
}

TEST(WebKeys, ModifiersKeepShiftCtrlAltAndDropMeta) {
    EXPECT_EQ(translate_mods(0), pm::driver::mod_none);
    EXPECT_EQ(translate_mods(dom_shift | dom_ctrl | dom_alt | dom_meta),
              pm::driver::mod_shift | pm::driver::mod_ctrl | pm::driver::mod_alt);
    EXPECT_EQ(translate_mods(dom_meta), pm::driver::mod_none);
}

// An on-screen keyboard types words and digits at once, through input events.
TEST(WebKeys, InsertedTextIsEveryCharacterOfItInOrder) {
    struct Case {
        const char* text;
        std::vector<char32_t> expected;
    };
    const Case cases[] = {
        {"12", {U'1', U'2'}},
        {"", {}},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}},
        {"1\n2\t3\x7F", {U'1', U'2', U'3'}}, // control characters are keys, not text
        {"\xC3"
         "4",
         {U'4'}}, // cut short: the digit after it still counts
        {"\x80\xE2\x82"
         "5\xF0",
         {U'5'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(characters_of(c.text), c.expected) << c.text;
}

// The compositor's keys in the driver's terms: what the layout prints on a key names it,
// whatever the modifiers make of it, and keypad keys follow Num Lock.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include "driver/wayland/wayland_keys.h"

using pm::driver::Key;
using namespace pm::driver;
using pm::driver::wayland::is_command_text;
using pm::driver::wayland::translate_keysym;

TEST(WaylandKeys, KeysAreNamedByTheirFirstLevel) {
    struct Case {
        xkb_keysym_t base, effective;
        Key key;
    } cases[] = {
        {XKB_KEY_a, XKB_KEY_A, static_cast<Key>('a')},      // Shift+A is still the A key
        {XKB_KEY_1, XKB_KEY_exclam, static_cast<Key>('1')}, // Shift+1
        {XKB_KEY_A, XKB_KEY_A, static_cast<Key>('a')},      // a layout that prints capitals
        {XKB_KEY_Tab, XKB_KEY_ISO_Left_Tab, Key::tab},      // Shift+Tab
        {XKB_KEY_Return, XKB_KEY_Return, Key::enter},
        {XKB_KEY_KP_Enter, XKB_KEY_KP_Enter, Key::enter},
        {XKB_KEY_F10, XKB_KEY_F10, Key::f10},
        {XKB_KEY_F1, XKB_KEY_F1, Key::f1},
        {XKB_KEY_F12, XKB_KEY_F12, Key::f12},
        {XKB_KEY_Alt_L, XKB_KEY_Alt_L, Key::alt},
        {XKB_KEY_Alt_L, XKB_KEY_Meta_L, Key::alt}, // Shift+Alt on some layouts
        {XKB_KEY_Control_R, XKB_KEY_Control_R, Key::ctrl},
        {XKB_KEY_Shift_R, XKB_KEY_Shift_R, Key::shift},
        {XKB_KEY_KP_Up, XKB_KEY_KP_Up, Key::up},              // keypad 8, Num Lock off
        {XKB_KEY_KP_Up, XKB_KEY_KP_8, static_cast<Key>('8')}, // keypad 8, Num Lock on
        {XKB_KEY_KP_Delete, XKB_KEY_KP_Delete, Key::del},
        {XKB_KEY_KP_Delete, XKB_KEY_KP_Decimal, Key::none}, // no key of ours
        {XKB_KEY_Caps_Lock, XKB_KEY_Caps_Lock, Key::none},
        {XKB_KEY_udiaeresis, XKB_KEY_Udiaeresis, Key::none}, // typed as text only
    };
    for (const Case& c : cases)
        EXPECT_EQ(translate_keysym(c.base, c.effective), c.key)
            << std::hex << "base 0x" << c.base << ", effective 0x" << c.effective;
}

TEST(WaylandKeys, TextUnderCtrlOrAltIsACommandOnlyWhenItIsTheKeysOwnLetter) {
    struct Case {
        char32_t ch;
        Key key;
        std::uint8_t mods;
        bool command;
    } cases[] = {
        {U'o', static_cast<Key>('o'), mod_alt, true},
        {U'O', static_cast<Key>('o'), mod_alt | mod_shift, true},
        {U'o', static_cast<Key>('o'), mod_none, false},
        {U'O', static_cast<Key>('o'), mod_shift, false},
        {U'@', static_cast<Key>('q'), mod_ctrl | mod_alt, false}, // AltGr as Ctrl+Alt
        {U'\u00F8', static_cast<Key>('o'), mod_alt, false},       // a layout's Alt+O letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_command_text(c.ch, c.key, c.mods), c.command)
            << "U+" << std::hex << static_cast<unsigned>(c.ch) << " mods " << int(c.mods);
}

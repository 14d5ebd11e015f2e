// An xkb keyboard in the driver's terms: what the layout prints on a key names it, whatever
// the modifiers make of it, and keypad keys follow Num Lock; text is what the layout types,
// without control characters and commands.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include "driver/xkb/xkb_keys.h"

#include <memory>

using pm::driver::Key;
using namespace pm::driver;
using pm::driver::xkb::meaning_of;
using pm::driver::xkb::translate_keysym;

TEST(XkbKeys, KeysAreNamedByTheirFirstLevel) {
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

namespace {

struct XkbFree {
    void operator()(xkb_context* p) const { xkb_context_unref(p); }
    void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
    void operator()(xkb_state* p) const { xkb_state_unref(p); }
};

// A keyboard of the given layout as xkb-data describes it, with keys held down.
class Keyboard {
  public:
    explicit Keyboard(const char* layout) {
        const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
        m_keymap.reset(
            xkb_keymap_new_from_names(m_context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (m_keymap)
            m_state.reset(xkb_state_new(m_keymap.get()));
    }
    xkb_state* state() const { return m_state.get(); }
    void hold(xkb_keycode_t keycode) { xkb_state_update_key(state(), keycode, XKB_KEY_DOWN); }

  private:
    std::unique_ptr<xkb_context, XkbFree> m_context{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
    std::unique_ptr<xkb_keymap, XkbFree> m_keymap;
    std::unique_ptr<xkb_state, XkbFree> m_state;
};

// xkb keycodes of a pc105 keyboard: the kernel's numbers plus 8.
constexpr xkb_keycode_t key_a = 38, key_o = 32, key_y = 29, key_1 = 10, key_semicolon = 47,
                        key_enter = 36, left_shift = 50, left_ctrl = 37, left_alt = 64;

} // namespace

TEST(XkbKeys, APressMeansTheKeyTheModifiersAndTheTextTheLayoutTypes) {
    struct Case {
        const char* layout;
        xkb_keycode_t held, pressed;
        Key key;
        std::uint8_t mods;
        char32_t text;
    } cases[] = {
        {"us", 0, key_a, static_cast<Key>('a'), mod_none, U'a'},
        {"us", left_shift, key_a, static_cast<Key>('a'), mod_shift, U'A'},
        {"us", left_shift, key_1, static_cast<Key>('1'), mod_shift, U'!'},
        {"us", left_alt, key_o, static_cast<Key>('o'), mod_alt, 0},   // a mnemonic, not text
        {"us", left_ctrl, key_a, static_cast<Key>('a'), mod_ctrl, 0}, // a control character
        {"us", left_ctrl, key_1, static_cast<Key>('1'), mod_ctrl, 0},
        {"ru", left_ctrl, key_a, Key::none, mod_ctrl, 0}, // Cyrillic ef under Ctrl: no text
        {"ru", 0, key_a, Key::none, mod_none, U'\u0444'},
        {"us", 0, key_enter, Key::enter, mod_none, 0},
        {"de", 0, key_y, static_cast<Key>('z'), mod_none, U'z'},  // the key that prints Z
        {"de", 0, key_semicolon, Key::none, mod_none, U'\u00F6'}, // a letter of the layout only
        {"fr", 0, key_a, static_cast<Key>('q'), mod_none, U'q'},
    };
    for (const Case& c : cases) {
        Keyboard keyboard(c.layout);
        ASSERT_NE(keyboard.state(), nullptr) << "no keymap for layout " << c.layout;
        if (c.held)
            keyboard.hold(c.held);
        const auto meaning = meaning_of(keyboard.state(), c.pressed);
        EXPECT_EQ(meaning.key, c.key) << c.layout << " keycode " << c.pressed;
        EXPECT_EQ(meaning.mods, c.mods) << c.layout << " keycode " << c.pressed;
        EXPECT_EQ(meaning.text, c.text) << c.layout << " keycode " << c.pressed;
    }
}

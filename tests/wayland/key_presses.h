// Keys in xdotool's notation ("alt+b", "F10", "Return", "shift+Tab") as a US keyboard makes
// them: the evdev key codes to press and release, and the modifier state after each, for a
// test's virtual keyboard or compositor to send.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <xkbcommon/xkbcommon.h>

struct KeyModifiers {
    std::uint32_t depressed = 0, latched = 0, locked = 0, group = 0;
};

class KeyPresses {
  public:
    KeyPresses();
    KeyPresses(const KeyPresses&) = delete;
    KeyPresses& operator=(const KeyPresses&) = delete;
    ~KeyPresses();

    bool ready() const { return m_state != nullptr; }
    // The keymap in the text form wl_keyboard and the virtual keyboard hand out.
    std::string keymap_text() const;

    // One key or change of a key: its evdev code (the xkb code less 8), and the modifiers then.
    using Send = std::function<void(std::uint32_t code, bool pressed, const KeyModifiers&)>;
    // The modifiers go down in order, the key is pressed, and all come up; false and `error`
    // for a name no key makes.
    bool press(const std::string& token, std::string& error, const Send& send);

  private:
    // The key that makes `sym` on the first shift level, or else on the second (`shifted`).
    xkb_keycode_t keycode_of(xkb_keysym_t sym, bool* shifted) const;
    void change(xkb_keycode_t code, bool pressed, const Send& send);

    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
};

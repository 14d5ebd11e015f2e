/*
 * Turns a key name such as shift+Tab into the presses and releases of a US keyboard, with
 * xkbcommon doing the lookup and tracking the modifiers. The constructor builds context, keymap
 * and state in turn, and press needs all three. It resolves each part of the name to a key code
 * first and then sends the changes one by one, updating the same state each time, which lives as
 * long as the object.
 */
#include "key_presses.h"

#include <cstdlib>
#include <vector>

// A step that fails leaves the later pointers null, so testing m_state alone tells whether all
// three were made.
KeyPresses::KeyPresses() {
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    m_keymap = m_context ? xkb_keymap_new_from_names(m_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                         : nullptr;
    m_state = m_keymap ? xkb_state_new(m_keymap) : nullptr;
}

KeyPresses::~KeyPresses() {
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

std::string KeyPresses::keymap_text() const {
    // xkbcommon allocates this string and leaves it to the caller to free; a failure yields an
    // empty keymap text.
    char* text = xkb_keymap_get_as_string(m_keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string keymap = text ? text : "";
    std::free(text);
    return keymap;
}

bool KeyPresses::press(const std::string& token, std::string& error, const Send& send) {
    std::vector<xkb_keycode_t> held;
    std::string rest = token;
    // Takes modifiers off the front: "ctrl+shift+Tab" leaves "Tab" as the key. A plus sign at the
    // very end does not count as a separator.
    for (std::size_t plus;
         (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        const std::string mod = rest.substr(0, plus);
        rest = rest.substr(plus + 1);
        const char* name = mod == "alt"     ? "Alt_L"
                           : mod == "ctrl"  ? "Control_L"
                           : mod == "shift" ? "Shift_L"
                                            : nullptr;
        if (!name) {
            error = "unknown modifier " + mod;
            return false;
        }
        held.push_back(keycode_of(xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS), nullptr));
    }
    bool shifted = false;
    const xkb_keysym_t sym = xkb_keysym_from_name(rest.c_str(), XKB_KEYSYM_NO_FLAGS);
    const xkb_keycode_t code = sym == XKB_KEY_NoSymbol ? 0 : keycode_of(sym, &shifted);
    // Names are resolved before the first change is sent, so an unknown one leaves the state and
    // the receiver as they were.
    if (!code) {
        error = "no key for " + rest;
        return false;
    }
    // "A" is found on the second level of its key, so Shift_L goes down after the modifiers
    // written in the token.
    if (shifted)
        held.push_back(keycode_of(xkb_keysym_from_name("Shift_L", XKB_KEYSYM_NO_FLAGS), nullptr));
    for (xkb_keycode_t mod : held)
        change(mod, true, send);
    change(code, true, send);
    change(code, false, send);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        change(*it, false, send);
    return true;
}

// The whole keymap is searched on the first level before the second, so a symbol that needs no
// Shift is preferred. Only the first layout is looked at; 0 means no key.
xkb_keycode_t KeyPresses::keycode_of(xkb_keysym_t sym, bool* shifted) const {
    for (xkb_level_index_t level = 0; level < 2; ++level)
        for (xkb_keycode_t code = xkb_keymap_min_keycode(m_keymap);
             code <= xkb_keymap_max_keycode(m_keymap); ++code) {
            const xkb_keysym_t* syms = nullptr;
            const int n = xkb_keymap_key_get_syms_by_level(m_keymap, code, 0, level, &syms);
            if (n == 1 && syms[0] == sym) {
                if (shifted)
                    *shifted = level == 1;
                return code;
            }
        }
    return 0;
}

void KeyPresses::change(xkb_keycode_t code, bool pressed, const Send& send) {
    // The state is updated before it is read, so the press of Shift_L already reports shift as
    // depressed and its release reports it gone.
    xkb_state_update_key(m_state, code, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    const KeyModifiers mods{xkb_state_serialize_mods(m_state, XKB_STATE_MODS_DEPRESSED),
                            xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LATCHED),
                            xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED),
                            xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE)};
    send(code - 8, pressed, mods);
}

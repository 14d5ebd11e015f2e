// Where the user is in a menu and how keys move them: the rules of keyboard menu mode,
// independent of windows, drawing and the source of the keys, so a test can drive them.
#pragma once

#include "pmwin/menu_items.h"

namespace pm::win::menu {

// Invariant: bar < 0 means menu mode is off, and then open is false and item is -1; open
// only when the bar item opens a submenu; item is -1 or an index into that submenu.
struct MenuState {
    int bar = -1;      // the selected bar item
    bool open = false; // its pull-down is shown
    int item = -1;     // the selected item of the pull-down

    bool active() const { return bar >= 0; }
    friend bool operator==(const MenuState&, const MenuState&) = default;
};

enum class MenuKey { left, right, up, down, enter, escape, character };

struct KeyOutcome {
    MenuState state;
    // The item to issue, in the bar (state.open false) or in the pull-down: the state is
    // where the user chose it; the caller ends menu mode and issues it.
    bool chosen = false;
};

// Menu mode as F10 and a lone Alt start it: the first bar item selected, nothing open.
MenuState key_mode_start(const MenuItems& bar);
// The bar item opened, with its first selectable item selected; for a bar item without a
// submenu, just selected.
MenuState open_bar_item(const MenuItems& bar, int index);
// The bar item whose mnemonic is `ch`, or -1.
int bar_mnemonic(const MenuItems& bar, unsigned char ch);

// One key in menu mode (`state.active()`); `ch` is the character of MenuKey::character.
KeyOutcome on_key(const MenuItems& bar, const MenuState& state, MenuKey key, unsigned char ch = 0);

} // namespace pm::win::menu

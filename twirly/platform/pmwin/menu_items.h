// The items of a menu as the menu window keeps them: built once from a menu template, found
// by identifier, their attributes changed at run time. No window system here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pmwin.h"
#include "res/resources.h"

namespace pm::win::menu {

// The bits of a style word that MM_SETITEMATTR may change (MIA_*); the rest are styles.
inline constexpr USHORT attribute_bits = 0xF000;

struct MenuItem {
    USHORT style = 0; // style and attribute bits together, as in the template
    USHORT id = 0xFFFF;
    std::string text; // code page 850, tilde included
    std::vector<MenuItem> submenu;

    bool is_separator() const { return style & MIS_SEPARATOR; }
    bool is_disabled() const { return style & MIA_DISABLED; }
    bool is_checked() const { return style & MIA_CHECKED; }
    bool opens_submenu() const { return style & MIS_SUBMENU; }
    // An item that issues its identifier when chosen.
    bool is_command() const { return !is_separator() && !opens_submenu(); }
};

using MenuItems = std::vector<MenuItem>;

MenuItems build_items(const res::MenuTemplate& menu);

// The first item with the identifier, among `items` and, if `deep`, in their submenus at
// any depth (each level before the next); null if none has it.
MenuItem* find_item(MenuItems& items, USHORT id, bool deep);

// The text as shown: every tilde removed. `mnemonic` is the index in the shown text of the
// character after the first tilde, or npos when the text has none.
struct ShownText {
    std::string text;
    std::size_t mnemonic = std::string::npos;
};
ShownText shown_text(std::string_view text);

// Whether the code page 850 character is the mnemonic of the item (letters in either case).
bool has_mnemonic(const MenuItem& item, unsigned char ch);

// The item indices of each column: a MIS_BREAK item begins a new one.
std::vector<std::vector<int>> columns_of(const MenuItems& items);

} // namespace pm::win::menu

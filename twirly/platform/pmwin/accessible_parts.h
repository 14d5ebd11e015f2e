// What the window classes show the accessibility tree of their own state, beyond what a
// window carries: a menu's items and where the user is in them, an entry field's caret.
#pragma once

#include <optional>

#include "a11y/adapter.h"
#include "pmwin/menu_items.h"
#include "pmwin/menu_layout.h"
#include "pmwin/menu_navigation.h"

namespace pm::win {

// Valid until the menu's next message.
struct MenuView {
    const menu::MenuItems& items;
    const menu::MenuState& state;
    const menu::BarLayout& bar;
    HWND pulldown; // the open pull-down's window, or none
    const menu::PulldownLayout& pulldown_layout;
};
// Null for a window that is not a menu bar (or not made yet).
std::optional<MenuView> menu_view(HWND bar);

// Does what choosing the item does (`item` -1: the bar title, which opens its pull-down);
// false when it cannot be chosen.
bool activate_menu_item(HWND bar, int title, int item);

// Moves the highlight to the item (`item` -1: the bar title) as the arrow keys would, menu mode
// beginning if it was off; an item of a pull-down only while it is open. False when it cannot
// be highlighted.
bool select_menu_item(HWND bar, int title, int item);

// The caret of an entry field, in bytes of its text; none for another window.
std::optional<std::size_t> entry_caret(HWND field);
// Does a reader's edit of the field's text (a11y::Adapter::TextEdit); false for a window that
// is not an entry field.
bool edit_entry_text(HWND field, const a11y::Adapter::TextEdit& edit);

} // namespace pm::win

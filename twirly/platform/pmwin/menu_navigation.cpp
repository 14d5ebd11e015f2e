/*
 * Turns one key press in menu mode into the next selection, as a pure step from one MenuState to
 * another. on_key hands the key to in_pulldown when a pull-down is open and to in_bar otherwise,
 * and both may answer through open_bar_item, which leads from the bar into a submenu. The new
 * state comes back by value with a flag saying whether the selected item is to be issued; nothing
 * here issues it or remembers anything between keys.
 */
#include "pmwin/menu_navigation.h"

#include <algorithm>
#include <cassert>

namespace pm::win::menu {

namespace {

// Items the keys can select: all but separators. Disabled items are selectable (so the
// user can see they exist) but cannot be chosen.
bool selectable(const MenuItem& item) {
    return !item.is_separator();
}

// Brings i into 0..n-1 for negative values too. The % operator keeps the sign, so for i = -1 and n
// = 4 the inner remainder is -1, adding 4 gives 3, and the last % leaves 3. n must not be 0.
int wrap(int i, int n) {
    return ((i % n) + n) % n;
}

int first_selectable(const MenuItems& items, const std::vector<int>& column) {
    for (int i : column)
        if (selectable(items[i]))
            return i;
    return -1;
}

// The column holding `item` and the item's row in it.
void locate(const std::vector<std::vector<int>>& columns, int item, int& column, int& row) {
    for (column = 0; column < static_cast<int>(columns.size()); ++column) {
        const auto& c = columns[column];
        if (auto it = std::find(c.begin(), c.end(), item); it != c.end()) {
            row = static_cast<int>(it - c.begin());
            return;
        }
    }
    // An item of -1, meaning nothing selected, is in no column and ends here; in_pulldown tests
    // column < 0 for it.
    column = -1;
    row = -1;
}

// The next selectable item from `row` in direction `step` within the column, wrapping;
// -1 when the column has none.
int step_in_column(const MenuItems& items, const std::vector<int>& column, int row, int step) {
    const int n = static_cast<int>(column.size());
    // k runs up to n, so from a real row the last try is that row itself: a sole selectable item
    // stays selected instead of giving -1.
    for (int k = 1; k <= n; ++k) {
        const int i = column[wrap(row + step * k, n)];
        if (selectable(items[i]))
            return i;
    }
    return -1;
}

// The item at `row` of a column, or the nearest selectable one above it (the row clamped).
int at_row(const MenuItems& items, const std::vector<int>& column, int row) {
    // Row 5 in a column of 3 starts at row 2. If nothing from there up to the top is selectable,
    // the fallback finds the first one further down.
    for (int r = std::min(row, static_cast<int>(column.size()) - 1); r >= 0; --r)
        if (selectable(items[column[r]]))
            return column[r];
    return first_selectable(items, column);
}

bool choosable(const MenuItem& item) {
    return item.is_command() && !item.is_disabled();
}

KeyOutcome in_bar(const MenuItems& bar, const MenuState& s, MenuKey key, unsigned char ch) {
    const int n = static_cast<int>(bar.size());
    switch (key) {
    case MenuKey::left:
    case MenuKey::right:
        return {MenuState{wrap(s.bar + (key == MenuKey::left ? -1 : 1), n), false, -1}};
    case MenuKey::down:
    case MenuKey::enter: {
        const MenuItem& item = bar[s.bar];
        if (item.opens_submenu())
            return {open_bar_item(bar, s.bar)};
        // Down on an item without a submenu changes nothing; only Enter can choose it.
        return {s, key == MenuKey::enter && choosable(item)};
    }
    case MenuKey::escape:
        return {MenuState{}};
    case MenuKey::character: {
        const int i = bar_mnemonic(bar, ch);
        if (i < 0)
            return {s};
        if (bar[i].opens_submenu())
            return {open_bar_item(bar, i)};
        return {MenuState{i, false, -1}, choosable(bar[i])};
    }
    case MenuKey::up:
        break;
    }
    return {s};
}

KeyOutcome in_pulldown(const MenuItems& bar, const MenuState& s, MenuKey key, unsigned char ch) {
    const MenuItems& items = bar[s.bar].submenu;
    const auto columns = columns_of(items);
    int column = -1, row = -1;
    locate(columns, s.item, column, row);
    const int n = static_cast<int>(bar.size());
    switch (key) {
    case MenuKey::up:
    case MenuKey::down: {
        if (columns.empty())
            return {s};
        const int step = key == MenuKey::up ? -1 : 1;
        if (column < 0) {
            // Nothing selected yet (opened by the pointer): start at an end of the first column.
            column = 0;
            // step_in_column moves before it looks, so Up from row 0 wraps to the last row and
            // Down from -1 reaches row 0.
            row = key == MenuKey::up ? 0 : -1;
        }
        return {MenuState{s.bar, true, step_in_column(items, columns[column], row, step)}};
    }
    case MenuKey::left:
    case MenuKey::right: {
        const int step = key == MenuKey::left ? -1 : 1;
        // With nothing selected there is no column to move from, so -1 sends Left and Right
        // straight to the neighbouring bar item, as does stepping past the outer columns.
        const int next = column < 0 ? -1 : column + step;
        if (next >= 0 && next < static_cast<int>(columns.size()))
            return {MenuState{s.bar, true, at_row(items, columns[next], row)}};
        return {open_bar_item(bar, wrap(s.bar + step, n))};
    }
    case MenuKey::enter:
        if (s.item >= 0 && choosable(items[s.item]))
            return {s, true};
        return {s};
    case MenuKey::escape:
        return {MenuState{s.bar, false, -1}};
    case MenuKey::character:
        // The first match wins. A disabled item, or one that is not a command, is selected but not
        // chosen.
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (selectable(items[i]) && has_mnemonic(items[i], ch))
                return {MenuState{s.bar, true, i}, choosable(items[i])};
        return {s};
    }
    return {s};
}

} // namespace

MenuState key_mode_start(const MenuItems& bar) {
    return bar.empty() ? MenuState{} : MenuState{0, false, -1};
}

MenuState open_bar_item(const MenuItems& bar, int index) {
    assert(index >= 0 && index < static_cast<int>(bar.size()) && "no such bar item");
    const MenuItem& item = bar[index];
    if (!item.opens_submenu())
        return MenuState{index, false, -1};
    const auto columns = columns_of(item.submenu);
    const int first = columns.empty() ? -1 : first_selectable(item.submenu, columns[0]);
    return MenuState{index, true, first};
}

int bar_mnemonic(const MenuItems& bar, unsigned char ch) {
    for (int i = 0; i < static_cast<int>(bar.size()); ++i)
        if (!bar[i].is_separator() && has_mnemonic(bar[i], ch))
            return i;
    return -1;
}

KeyOutcome on_key(const MenuItems& bar, const MenuState& state, MenuKey key, unsigned char ch) {
    assert(state.active() && state.bar < static_cast<int>(bar.size()) &&
           "keys reach the menu only in menu mode");
    return state.open ? in_pulldown(bar, state, key, ch) : in_bar(bar, state, key, ch);
}

} // namespace pm::win::menu

/*
 * Copies a menu template into a tree of items that own their text and submenus, and answers
 * lookups on it. Layout and mnemonic matching both read titles through shown_text, so one rule
 * decides what a tilde means.
 */
#include "pmwin/menu_items.h"

#include <cctype>

namespace pm::win::menu {

namespace {

MenuItems build_level(const std::vector<res::MenuItemTemplate>& templates) {
    MenuItems items;
    items.reserve(templates.size());
    for (const res::MenuItemTemplate& t : templates)
        items.push_back(MenuItem{t.style, t.id, t.text, build_level(t.submenu)});
    return items;
}

unsigned char fold(unsigned char ch) {
    // Only ASCII folds; characters from 0x80 up must match exactly.
    return ch < 0x80 ? static_cast<unsigned char>(std::tolower(ch)) : ch;
}

} // namespace

MenuItems build_items(const res::MenuTemplate& menu) {
    return build_level(menu.items);
}

MenuItem* find_item(MenuItems& items, USHORT id, bool deep) {
    for (MenuItem& item : items)
        if (item.id == id)
            return &item;
    if (!deep)
        return nullptr;
    // The first item's whole subtree is searched before the second item's submenu, which decides
    // between duplicate identifiers below this level.
    for (MenuItem& item : items)
        if (MenuItem* found = find_item(item.submenu, id, true))
            return found;
    return nullptr;
}

ShownText shown_text(std::string_view text) {
    ShownText shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '~') {
            shown.text += text[i];
            continue;
        }
        // "E~xit" gives "Exit" with mnemonic 1; a tilde ending the text marks nothing.
        if (shown.mnemonic == std::string::npos && i + 1 < text.size())
            shown.mnemonic = shown.text.size();
    }
    return shown;
}

bool has_mnemonic(const MenuItem& item, unsigned char ch) {
    const ShownText shown = shown_text(item.text);
    if (shown.mnemonic == std::string::npos || ch == 0)
        return false;
    return fold(static_cast<unsigned char>(shown.text[shown.mnemonic])) == fold(ch);
}

std::vector<std::vector<int>> columns_of(const MenuItems& items) {
    std::vector<std::vector<int>> columns;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        // The first item opens a column with or without MIS_BREAK; three items with a break on the
        // last give {0, 1} and {2}.
        if (columns.empty() || (items[i].style & MIS_BREAK))
            columns.emplace_back();
        columns.back().push_back(i);
    }
    return columns;
}

} // namespace pm::win::menu

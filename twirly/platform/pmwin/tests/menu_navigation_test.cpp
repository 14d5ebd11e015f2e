// The rules of keyboard menu mode, held against a menu shaped like the program's: a
// one-column submenu with a separator, and two submenus of two columns of eight.
#include <gtest/gtest.h>

#include "pmwin/menu_navigation.h"

using namespace pm::win::menu;

namespace {

// Makes an item without a submenu.
MenuItem text_item(const char* text, USHORT id, USHORT style = MIS_TEXT) {
    return MenuItem{style, id, text, {}};
}

// Sixteen items with identifiers base to base + 15. The break at index 8 makes two columns of
// eight, so items k and k + 8 stand in the same row. Only the first eight have mnemonics, which
// lets the tests try letters that must find nothing.
MenuItems colours(USHORT base) {
    const char* names[] = {"~Black",     "B~lue",     "~Red",     "~Pink",
                           "~Green",     "~Cyan",     "~Yellow",  "~White",
                           "Dark Gray",  "Dark Blue", "Dark Red", "Dark Pink",
                           "Dark Green", "Dark Cyan", "Brown",    "Light Gray"};
    MenuItems items;
    for (USHORT k = 0; k < 16; ++k)
        items.push_back(text_item(names[k], base + k, k == 8 ? MIS_BREAK : MIS_TEXT));
    return items;
}

// The first submenu has its separator at index 1, so its selectable items are 0, 2 and 3. The two
// colour submenus differ only in their identifiers.
MenuItems program_menu() {
    MenuItems options{text_item("~Number and Increment...", 1),
                      text_item("", 0xFFFF, MIS_SEPARATOR | MIA_DISABLED),
                      text_item("A~bout Twirly...", 2), text_item("E~xit", 5, MIS_SYSCOMMAND)};
    return MenuItems{MenuItem{MIS_SUBMENU | MIS_TEXT, 0xFFFF, "~Options", options},
                     MenuItem{MIS_SUBMENU | MIS_TEXT, 0xFFFF, "~Background", colours(16)},
                     MenuItem{MIS_SUBMENU | MIS_TEXT, 0xFFFF, "~Foreground", colours(32)}};
}

// Indexes into the bar; they must follow the order in which program_menu lists its submenus.
constexpr int options = 0, background = 1, foreground = 2;

// One key press: the state before it, the key, and the state expected after it. ch matters only
// for MenuKey::character and is 0 in the other rows; chosen tells whether the press picks an item.
struct Case {
    const char* name;
    MenuState from;
    MenuKey key;
    unsigned char ch;
    MenuState to;
    bool chosen;
};

// A title is selected in the bar and no submenu is open, so there is no item: -1.
constexpr MenuState in_bar(int bar) {
    return MenuState{bar, false, -1};
}
// The submenu of this bar item is open. An item of -1 means that nothing in it is selected yet.
constexpr MenuState at(int bar, int item) {
    return MenuState{bar, true, item};
}

// Up and Down wrap within their column: 7 goes to 0, not on to 8. Left and Right keep the row
// while there is a column to go to, so 3 goes to 11 and 15 to 7. Past the outer column they open
// the neighbouring submenu at its first item, whatever the row was: Right from 11 gives item 0 of
// the next one. A letter is looked up in the bar while nothing is open, and in the open submenu
// otherwise.
TEST(MenuNavigation, KeysMoveChooseAndClose) {
    using K = MenuKey;
    const Case cases[] = {
        // The bar
        {"Right moves along the bar", in_bar(options), K::right, 0, in_bar(background), false},
        {"Left wraps to the last bar item", in_bar(options), K::left, 0, in_bar(foreground), false},
        {"Right wraps to the first bar item", in_bar(foreground), K::right, 0, in_bar(options),
         false},
        {"Down opens with the first item", in_bar(background), K::down, 0, at(background, 0),
         false},
        {"Enter opens too", in_bar(options), K::enter, 0, at(options, 0), false},
        {"Up does nothing in the bar", in_bar(options), K::up, 0, in_bar(options), false},
        {"Esc in the bar leaves menu mode", in_bar(background), K::escape, 0, MenuState{}, false},
        {"a bar mnemonic opens its submenu", in_bar(options), K::character, 'f', at(foreground, 0),
         false},
        {"bar mnemonics ignore case", in_bar(options), K::character, 'B', at(background, 0), false},
        {"an unknown letter does nothing", in_bar(options), K::character, 'q', in_bar(options),
         false},
        // Up and Down within a column
        {"Down skips the separator", at(options, 0), K::down, 0, at(options, 2), false},
        {"Up skips the separator", at(options, 2), K::up, 0, at(options, 0), false},
        {"Up wraps to the bottom", at(options, 0), K::up, 0, at(options, 3), false},
        {"Down wraps to the top", at(options, 3), K::down, 0, at(options, 0), false},
        {"Down wraps within the first column", at(background, 7), K::down, 0, at(background, 0),
         false},
        {"Up wraps within the second column", at(background, 8), K::up, 0, at(background, 15),
         false},
        {"Down with nothing selected takes the first", at(background, -1), K::down, 0,
         at(background, 0), false},
        {"Up with nothing selected takes the last of the first column", at(background, -1), K::up,
         0, at(background, 7), false},
        // Left and Right between columns, then submenus
        {"Right goes to the same row of the next column", at(background, 3), K::right, 0,
         at(background, 11), false},
        {"Left goes back to the first column", at(background, 15), K::left, 0, at(background, 7),
         false},
        {"Right from the last column opens the next submenu", at(background, 11), K::right, 0,
         at(foreground, 0), false},
        {"Left from the first column opens the previous submenu", at(background, 3), K::left, 0,
         at(options, 0), false},
        {"Left from the first submenu wraps to the last", at(options, 2), K::left, 0,
         at(foreground, 0), false},
        {"Right from the last submenu wraps to the first", at(foreground, 8), K::right, 0,
         at(options, 0), false},
        // Choosing and closing
        {"Enter chooses the selected item", at(background, 9), K::enter, 0, at(background, 9),
         true},
        {"Enter with nothing selected does nothing", at(background, -1), K::enter, 0,
         at(background, -1), false},
        {"Esc closes one level", at(background, 9), K::escape, 0, in_bar(background), false},
        {"a mnemonic chooses its item", at(options, 0), K::character, 'x', at(options, 3), true},
        {"item mnemonics ignore case", at(background, 0), K::character, 'W', at(background, 7),
         true},
        {"items without a mnemonic are not chosen by letter", at(background, 0), K::character, 'd',
         at(background, 0), false},
    };
    const MenuItems bar = program_menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // on_key returns the new state instead of keeping one, so each row starts from its own
        // state and the order of the rows does not matter.
        const KeyOutcome outcome = on_key(bar, c.from, c.key, c.ch);
        EXPECT_EQ(outcome.state.bar, c.to.bar);
        EXPECT_EQ(outcome.state.open, c.to.open);
        EXPECT_EQ(outcome.state.item, c.to.item);
        EXPECT_EQ(outcome.chosen, c.chosen);
    }
}

// Being disabled does not take an item out of the navigation: 'r' selects it without choosing it,
// Enter on it chooses nothing, and Down from 1 stops at 2. The separator also carries MIA_DISABLED
// but is skipped, so that bit alone must not decide what is passed over.
TEST(MenuNavigation, DisabledItemsCanBeSelectedButNotChosen) {
    MenuItems bar = program_menu();
    bar[background].submenu[2].style |= MIA_DISABLED; // "~Red"
    const KeyOutcome by_letter = on_key(bar, at(background, 0), MenuKey::character, 'r');
    EXPECT_EQ(by_letter.state, at(background, 2));
    EXPECT_FALSE(by_letter.chosen);
    EXPECT_FALSE(on_key(bar, at(background, 2), MenuKey::enter).chosen);
    EXPECT_EQ(on_key(bar, at(background, 1), MenuKey::down).state, at(background, 2));
}

// A menu without items gives a state that is not active, so there is no menu mode to enter and no
// index 0 pointing at nothing.
TEST(MenuNavigation, KeyModeStartsOnTheFirstBarItemWithNothingOpen) {
    EXPECT_EQ(key_mode_start(program_menu()), in_bar(options));
    EXPECT_FALSE(key_mode_start(MenuItems{}).active());
}

} // namespace

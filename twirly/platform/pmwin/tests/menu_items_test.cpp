// Menu items on their own: texts as shown, mnemonics, columns, and finding items by
// identifier for MM_SETITEMATTR and MM_QUERYITEMATTR.
#include <gtest/gtest.h>

#include "pmwin/menu_items.h"
#include "pmwin/menu_layout.h"

using namespace pm::win::menu;

namespace {

// The mnemonic is an index into the shown text, not into the source: "A~bout" gives 1, where the b
// stands once the tilde is gone. A tilde with nothing after it is dropped and marks no letter,
// which gives npos just as a text without a tilde does.
TEST(MenuItems, ShownTextDropsTheTildeAndMarksTheMnemonic) {
    const struct {
        const char* text;
        const char* shown;
        std::size_t mnemonic;
    } cases[] = {
        {"~Black", "Black", 0},         {"A~bout Twirly...", "About Twirly...", 1},
        {"E~xit", "Exit", 1},           {"Dark Gray", "Dark Gray", std::string::npos},
        {"", "", std::string::npos},    {"Trailing~", "Trailing", std::string::npos},
        {"\x84~\x94l", "\x84\x94l", 1}, // code page 850 letters (a and o with diaeresis)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ShownText shown = shown_text(c.text);
        EXPECT_EQ(shown.text, c.shown);
        EXPECT_EQ(shown.mnemonic, c.mnemonic);
    }
}

// Only the marked letter counts. 'a' begins the about item's text but is not its mnemonic, and
// "Dark Gray" has no tilde, so its first letter does not match either. A character of 0 matches
// nothing.
TEST(MenuItems, MnemonicsMatchEitherCaseAndOnlyTheirLetter) {
    const MenuItem about{MIS_TEXT, 2, "A~bout Twirly...", {}};
    EXPECT_TRUE(has_mnemonic(about, 'b'));
    EXPECT_TRUE(has_mnemonic(about, 'B'));
    EXPECT_FALSE(has_mnemonic(about, 'a'));
    EXPECT_FALSE(has_mnemonic(MenuItem{MIS_TEXT, 24, "Dark Gray", {}}, 'd'));
    EXPECT_FALSE(has_mnemonic(about, 0));
}

class FindItem : public ::testing::Test {
  protected:
    // A bar with a command of its own (7), and two submenus that share no identifier but
    // where 9 occurs at the second level only.
    MenuItems bar{
        MenuItem{MIS_TEXT, 7, "~Go", {}},
        MenuItem{MIS_SUBMENU | MIS_TEXT,
                 0xFFFF,
                 "~One",
                 {MenuItem{MIS_TEXT, 16, "~Black", {}}, MenuItem{MIS_TEXT, 17, "B~lue", {}}}},
        MenuItem{
            MIS_SUBMENU | MIS_TEXT,
            0xFFFF,
            "~Two",
            {MenuItem{MIS_TEXT, 32, "~Black", {}},
             MenuItem{
                 MIS_SUBMENU | MIS_TEXT, 0xFFFF, "~More", {MenuItem{MIS_TEXT, 9, "~Deep", {}}}}}},
    };
};

// find_item returns a pointer into the tree it was given, so the results are compared with the
// addresses of elements of bar. Identifier 9 lies two levels down, which shows that a deep search
// goes on into submenus of submenus; without the flag, 17 is not found although it exists.
TEST_F(FindItem, FindsInSubmenusOnlyWhenAsked) {
    EXPECT_EQ(find_item(bar, 7, false), &bar[0]);
    EXPECT_EQ(find_item(bar, 7, true), &bar[0]);
    EXPECT_EQ(find_item(bar, 17, false), nullptr);
    EXPECT_EQ(find_item(bar, 17, true), &bar[1].submenu[1]);
    EXPECT_EQ(find_item(bar, 32, true), &bar[2].submenu[0]);
    EXPECT_EQ(find_item(bar, 9, true), &bar[2].submenu[1].submenu[0]);
    EXPECT_EQ(find_item(bar, 99, true), nullptr);
    // Submenu titles share 0xFFFF: the first in the bar is the one found.
    EXPECT_EQ(find_item(bar, 0xFFFF, true), &bar[1]);
}

// Columns hold indexes into the item list. The item with MIS_BREAK is itself the first of the new
// column, so a break at index 8 gives 0 to 7 and 8 to 15. An empty menu has no columns at all, not
// one empty column.
TEST(MenuItems, BreakBeginsANewColumn) {
    MenuItems items;
    for (USHORT k = 0; k < 16; ++k)
        items.push_back(MenuItem{USHORT(k == 8 ? MIS_BREAK : MIS_TEXT), USHORT(16 + k), "x", {}});
    const auto columns = columns_of(items);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(columns[1], (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_TRUE(columns_of(MenuItems{}).empty());
}

TEST(MenuLayout, ColumnsStandSideBySideAndItemsTileThem) {
    // A made-up font: each character is 6 wide and a line is 14 high, so the expected sizes can be
    // worked out by hand.
    const TextMeasure measure{14, 3, [](std::string_view t) { return LONG(6 * t.size()); }};
    const MenuItems items{MenuItem{MIS_TEXT, 1, "~Long text item", {}},
                          MenuItem{MIS_SEPARATOR, 0xFFFF, "", {}},
                          MenuItem{MIS_TEXT, 2, "~Short", {}}, MenuItem{MIS_BREAK, 3, "Next", {}}};
    const pm::win::theme::Metrics m;
    const PulldownLayout layout = layout_pulldown(items, measure, m);
    // The widest text sets the width of a column: "Long text item" has 14 characters without its
    // tilde, which makes 84, and "Next" makes 24.
    const LONG first_cx = m.check_width + 6 * 14 + m.item_padding_right;
    const LONG second_cx = m.check_width + 6 * 4 + m.item_padding_right;
    EXPECT_EQ(layout.cx, 2 * m.bevel + first_cx + second_cx);
    // The taller column sets the height: two text rows and the separator, against the single row
    // of the second column. As y grows upwards, the first item hangs from cy less the bevel and
    // the last one ends at the bevel.
    EXPECT_EQ(layout.cy, 2 * m.bevel + 2 * (14 + 2 * m.item_padding_y) + m.separator_height);
    EXPECT_EQ(layout.items[0].yTop, layout.cy - m.bevel);
    EXPECT_EQ(layout.items[1].yTop, layout.items[0].yBottom);
    EXPECT_EQ(layout.items[1].yTop - layout.items[1].yBottom, m.separator_height);
    EXPECT_EQ(layout.items[2].yBottom, m.bevel);
    EXPECT_EQ(layout.items[3].xLeft, layout.items[0].xRight);
    EXPECT_EQ(layout.items[3].yTop, layout.items[0].yTop);
    // A rectangle includes its left and bottom edges but not its right and top ones. The topmost
    // pixel of the first item is therefore one below its yTop, and the x shared by both columns
    // belongs to the right-hand item. The free space under the shorter column hits nothing.
    EXPECT_EQ(item_at(layout.items, POINTL{m.bevel, layout.cy - m.bevel - 1}), 0);
    EXPECT_EQ(item_at(layout.items, POINTL{layout.items[3].xLeft, layout.items[3].yBottom}), 3);
    EXPECT_EQ(item_at(layout.items, POINTL{layout.items[3].xLeft, layout.items[3].yBottom - 1}),
              -1);
    EXPECT_EQ(item_at(layout.items, POINTL{0, 0}), -1); // the edge
}

} // namespace

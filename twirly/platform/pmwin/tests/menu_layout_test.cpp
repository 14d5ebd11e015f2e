// The menu bar's rows: where the titles stand for a width, measured with a font whose every
// character is 10 pixels wide, so that each title is 10 per character plus the padding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pmwin/menu_layout.h"

namespace {

using pm::win::menu::layout_bar;
using pm::win::menu::MenuItem;
using pm::win::menu::MenuItems;
using pm::win::menu::TextMeasure;

TEST(MenuBarLayout, TitlesFillEachRowWhileTheyFitAndATooWideTitleStandsAlone) {
    pm::win::theme::Metrics m{};
    m.line = 1;
    m.bar_padding_x = 5;
    m.bar_padding_y = 2;
    const TextMeasure measure{
        10, 2, [](std::string_view text) { return static_cast<LONG>(10 * text.size()); }};
    // Titles 40, 60 and 30 pixels wide (the tilde is not drawn); a row is 14 pixels high.
    const MenuItems items{MenuItem{MIS_TEXT, 1, "~abc", {}}, MenuItem{MIS_TEXT, 2, "ab~cde", {}},
                          MenuItem{MIS_TEXT, 3, "ab", {}}};
    struct Case {
        LONG width;
        std::vector<LONG> lefts, rows; // per title; row 0 at the top
    };
    const Case cases[] = {
        {130, {0, 40, 100}, {0, 0, 0}}, // exactly wide enough for one row
        {129, {0, 40, 0}, {0, 0, 1}},   {100, {0, 40, 0}, {0, 0, 1}}, // the first two exactly
        {99, {0, 0, 60}, {0, 1, 1}}, // the second wraps, the third follows it
        {90, {0, 0, 60}, {0, 1, 1}},    {89, {0, 0, 0}, {0, 1, 2}},
        {50, {0, 0, 0}, {0, 1, 2}}, // the 60-pixel title cut at the edge on a row of its own
        {0, {0, 0, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        const auto bar = layout_bar(items, measure, c.width, m);
        LONG rows = 0;
        for (const LONG row : c.rows)
            rows = std::max(rows, row + 1);
        EXPECT_EQ(bar.height, rows * 14 + 1);
        ASSERT_EQ(bar.items.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(bar.items[i].xLeft, c.lefts[i]) << "title " << i;
            EXPECT_EQ(bar.items[i].yTop, bar.height - c.rows[i] * 14) << "title " << i;
            EXPECT_EQ(bar.items[i].yTop - bar.items[i].yBottom, 14) << "title " << i;
        }
    }
}

TEST(MenuBarLayout, AMenuWithoutItemsIsOneEmptyRow) {
    pm::win::theme::Metrics m{};
    const TextMeasure measure{10, 2, [](std::string_view) { return LONG{0}; }};
    const auto bar = layout_bar(MenuItems{}, measure, 100, m);
    EXPECT_EQ(bar.height, 10 + 2 * m.bar_padding_y + m.line);
    EXPECT_TRUE(bar.items.empty());
}

} // namespace

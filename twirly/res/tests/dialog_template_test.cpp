// Both dialog templates as WinDlgBox will load them: from the resource table, through
// read_dialog.
#include <gtest/gtest.h>

#include "res/resources.h"
#include "resource_ids.h"

namespace {

// One expected row. The order of the fields differs from DialogItemTemplate, with the text ahead
// of the style, and the rows below are filled by position, so a field inserted here shifts their
// values.
struct ExpectedItem {
    std::uint16_t class_index;
    const char* text;
    std::uint32_t style;
    std::int16_t x, y, cx, cy;
    std::uint16_t id;
};

// name also becomes the test's name suffix, so it must be unique and hold only letters, digits and
// underscores.
struct ExpectedDialog {
    const char* name;
    std::uint16_t id;
    std::vector<ExpectedItem> items;
};

// Keeps failure output to the dialog's name; GoogleTest picks this overload by argument type.
void PrintTo(const ExpectedDialog& d, std::ostream* os) {
    *os << d.name;
}

class TwirlyDialog : public testing::TestWithParam<ExpectedDialog> {};

} // namespace

TEST_P(TwirlyDialog, EqualsItsTableFieldByField) {
    const auto& want = GetParam();
    const auto bytes = pm::res::find_resource(pm::res::rt_dialog, want.id);
    // Stops here because bytes is dereferenced below; a template is in the table only if the
    // source that registers it is linked into the test.
    ASSERT_TRUE(bytes) << "no dialog template " << want.id << " registered";
    pm::res::DialogTemplate dialog;
    std::string error;
    ASSERT_TRUE(pm::res::read_dialog(*bytes, dialog, error)) << error;
    // The loop indexes both lists, so unequal counts must end the test first.
    ASSERT_EQ(dialog.items.size(), want.items.size());
    for (std::size_t i = 0; i < want.items.size(); ++i) {
        const auto& w = want.items[i];
        const auto& g = dialog.items[i];
        // Adds the item's index to failures inside this pass of the loop.
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(g.class_index, w.class_index);
        // g.text is a std::string, so this compares contents and not pointers.
        EXPECT_EQ(g.text, w.text);
        EXPECT_EQ(g.style, w.style);
        EXPECT_EQ(g.x, w.x);
        EXPECT_EQ(g.y, w.y);
        EXPECT_EQ(g.cx, w.cx);
        EXPECT_EQ(g.cy, w.cy);
        EXPECT_EQ(g.id, w.id);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, TwirlyDialog,
    testing::Values(
        ExpectedDialog{"numinc",
                       IDD_NUMINC,
                       {{2, "", 0x14000100, 10, 100, 124, 86, 0xFFFF},
                        {5, "TWIRLY Drawing Options", 0x80010101, 10, 66, 106, 10, 0xFFFF},
                        {5, "Number of Boxes:", 0x80010001, 12, 46, 80, 10, 0xFFFF},
                        {6, "", 0x8002000C, 100, 46, 12, 10, 10},
                        {5, "Increment Divisor:", 0x80010001, 12, 30, 80, 10, 0xFFFF},
                        {6, "", 0x8002000C, 100, 30, 12, 10, 11},
                        {3, "OK", 0x80030400, 10, 8, 48, 14, 1},
                        {3, "Esc=Cancel", 0x80030000, 66, 8, 48, 14, 2}}},
        ExpectedDialog{"about",
                       IDD_ABOUT,
                       {{2, "", 0x14000100, 10, 100, 160, 96, 0xFFFF},
                        {5, "TWIRLY", 0x80010101, 10, 74, 140, 10, 0xFFFF},
                        {5, "Presentation Manager Demo", 0x80010101, 10, 54, 140, 10, 0xFFFF},
                        {5, "A demonstration of drawing", 0x80010101, 10, 42, 140, 10, 0xFFFF},
                        {5, "nested boxes in a window", 0x80010101, 10, 30, 140, 10, 0xFFFF},
                        {3, "OK", 0x80030400, 64, 8, 32, 14, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TwirlyDialogs, CreditLinesFitTheirItems) {
    // About 35 average characters fit 140 dialog units; stay well inside.
    pm::res::DialogTemplate dialog;
    std::string error;
    ASSERT_TRUE(pm::res::read_dialog(*pm::res::find_resource(pm::res::rt_dialog, IDD_ABOUT), dialog,
                                     error));
    // Items 3 and 4 are the two descriptive lines, 26 and 24 characters long in the table above;
    // the limit is counted in bytes, which equals characters for this plain ASCII text.
    for (std::size_t i = 3; i <= 4; ++i)
        EXPECT_LE(dialog.items[i].text.size(), 30u) << dialog.items[i].text;
}

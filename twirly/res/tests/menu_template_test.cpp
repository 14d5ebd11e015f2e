// The menu bar as the frame window will load it: from the resource table, through read_menu.
#include <gtest/gtest.h>

#include <map>

#include "pmstyle.h"
#include "res/resources.h"
#include "resource_ids.h"
#include "twirly_model.h"

using pm::res::MenuItemTemplate;

namespace {

struct ExpectedItem {
    const char* path; // dotted 1-based position
    std::uint16_t id;
    std::uint16_t style;
    const char* text;
};

// Written out in full rather than derived, so that a slip in either twirly.rc or its
// identifier header shows up here.
const ExpectedItem expected_menu[] = {
    {"1", 0xFFFF, 0x0011, "~Options"},    {"1.1", 1, 0x0001, "~Number and Increment..."},
    {"1.2", 0xFFFF, 0x4004, ""},          {"1.3", 2, 0x0001, "A~bout Twirly..."},
    {"1.4", 5, 0x0040, "E~xit"},          {"2", 0xFFFF, 0x0011, "~Background"},
    {"2.1", 16, 0x0001, "~Black"},        {"2.2", 17, 0x0001, "B~lue"},
    {"2.3", 18, 0x0001, "~Red"},          {"2.4", 19, 0x0001, "~Pink"},
    {"2.5", 20, 0x0001, "~Green"},        {"2.6", 21, 0x0001, "~Cyan"},
    {"2.7", 22, 0x0001, "~Yellow"},       {"2.8", 23, 0x2000, "~White"},
    {"2.9", 24, 0x0400, "Dark Gray"},     {"2.10", 25, 0x0001, "Dark Blue"},
    {"2.11", 26, 0x0001, "Dark Red"},     {"2.12", 27, 0x0001, "Dark Pink"},
    {"2.13", 28, 0x0001, "Dark Green"},   {"2.14", 29, 0x0001, "Dark Cyan"},
    {"2.15", 30, 0x0001, "Brown"},        {"2.16", 31, 0x0001, "Light Gray"},
    {"3", 0xFFFF, 0x0011, "~Foreground"}, {"3.1", 32, 0x2000, "~Black"},
    {"3.2", 33, 0x0001, "B~lue"},         {"3.3", 34, 0x0001, "~Red"},
    {"3.4", 35, 0x0001, "~Pink"},         {"3.5", 36, 0x0001, "~Green"},
    {"3.6", 37, 0x0001, "~Cyan"},         {"3.7", 38, 0x0001, "~Yellow"},
    {"3.8", 39, 0x0001, "~White"},        {"3.9", 40, 0x0400, "Dark Gray"},
    {"3.10", 41, 0x0001, "Dark Blue"},    {"3.11", 42, 0x0001, "Dark Red"},
    {"3.12", 43, 0x0001, "Dark Pink"},    {"3.13", 44, 0x0001, "Dark Green"},
    {"3.14", 45, 0x0001, "Dark Cyan"},    {"3.15", 46, 0x0001, "Brown"},
    {"3.16", 47, 0x0001, "Light Gray"},
};

// The pointer refers to an element of the vector that was flattened, so a row is valid only while
// that vector lives and is not resized.
struct FlatItem {
    std::string path;
    const MenuItemTemplate* item;
};

// Walks the tree depth first, placing each title directly before its children, which is the row
// order of expected_menu. Rows are appended; nothing already in the output is cleared.
void flatten(const std::vector<MenuItemTemplate>& items, const std::string& prefix,
             std::vector<FlatItem>& out) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Positions count from 1 and separators take one too, which is why the About item is 1.3
        // and not 1.2.
        const std::string path = prefix + std::to_string(i + 1);
        out.push_back({path, &items[i]});
        // The dot is added only when descending: the tenth child of item 2 gets prefix "2." and so
        // path "2.10". An empty submenu ends the recursion.
        flatten(items[i].submenu, path + ".", out);
    }
}

// Loads the menu anew for each test, as gtest builds a fresh fixture object every time.
class TwirlyMenu : public testing::Test {
  protected:
    void SetUp() override {
        const auto bytes = pm::res::find_resource(pm::res::rt_menu, ID_RESOURCE);
        // A failed ASSERT leaves SetUp at once, so the empty result is not dereferenced below, and
        // gtest then skips the test body.
        ASSERT_TRUE(bytes) << "no menu template " << ID_RESOURCE << " registered";
        std::string error;
        ASSERT_TRUE(pm::res::read_menu(*bytes, m_menu, error)) << error;
        // Must follow read_menu, because the rows point into the items it has just filled in.
        flatten(m_menu.items, "", m_items);
    }

    pm::res::MenuTemplate m_menu;
    std::vector<FlatItem> m_items;
};

} // namespace

TEST_F(TwirlyMenu, EqualsTheMenuTableItemByItem) {
    // Has to be an ASSERT: the loop indexes expected_menu by the position in m_items, and a longer
    // menu would read past the table's end.
    ASSERT_EQ(m_items.size(), std::size(expected_menu));
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const auto& want = expected_menu[i];
        const auto& got = *m_items[i].item;
        SCOPED_TRACE(want.path);
        EXPECT_EQ(m_items[i].path, want.path);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.text, want.text);
        // Checked both ways: children without the submenu bit fail, and so does the bit without
        // children.
        EXPECT_EQ(!got.submenu.empty(), (got.style & MIS_SUBMENU) != 0);
    }
}

TEST_F(TwirlyMenu, EveryColourCommandOccursExactlyOnce) {
    // Looking up an identifier that no item carries yields 0, so a missing command fails the
    // comparison below. Titles and the separator are counted too, all under 0xFFFF.
    std::map<int, int> occurrences;
    for (const auto& f : m_items)
        ++occurrences[f.item->id];
    // One run covers both colour menus, since background identifiers 16 to 31 are directly
    // followed by foreground identifiers 32 to 47.
    for (int id = IDM_BACKGROUND; id < IDM_FOREGROUND + 16; ++id)
        EXPECT_EQ(occurrences[id], 1) << "identifier " << id;
    EXPECT_EQ(occurrences[IDM_EXIT], 1);
}

TEST_F(TwirlyMenu, OnlyTheInitialColoursAreChecked) {
    std::vector<int> checked;
    for (const auto& f : m_items) {
        if (f.item->style & MIA_CHECKED)
            checked.push_back(f.item->id);
    }
    // Order matters here: the background menu is flattened first, so its checked item leads. The
    // second comparison pins the numbers, so moving the model and the menu together still fails.
    EXPECT_EQ(checked, (std::vector<int>{bgColorCmd, fgColorCmd}));
    EXPECT_EQ(checked, (std::vector<int>{23, 32}));
}

TEST_F(TwirlyMenu, ExitIsTheOnlySystemCommand) {
    for (const auto& f : m_items) {
        const bool is_exit = f.item->text == "E~xit";
        // Comparing with is_exit tests both directions: Exit must have the property, and no other
        // item may.
        EXPECT_EQ(f.item->id == IDM_EXIT, is_exit) << f.path;
        EXPECT_EQ((f.item->style & MIS_SYSCOMMAND) != 0, is_exit) << f.path;
    }
}

TEST_F(TwirlyMenu, TitlesAndTheSeparatorIssueNoCommand) {
    for (const auto& f : m_items) {
        if (f.item->style & (MIS_SUBMENU | MIS_SEPARATOR)) {
            EXPECT_EQ(f.item->id, 0xFFFF) << f.path;
        }
    }
}

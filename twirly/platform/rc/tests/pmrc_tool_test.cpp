// The pmrc executable: files, include directories, exit status and messages.
#include <gtest/gtest.h>

#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so each starts in a fresh folder that holds only
// inc/ids.h.
class PmrcTool : public testing::Test {
  protected:
    void SetUp() override { m_folder.write("inc/ids.h", "#define ID_MENU 4\n"); }

    void write(const std::string& name, const std::string& text) { m_folder.write(name, text); }
    std::string read(const std::string& name) { return m_folder.read(name); }
    int run(const std::string& args) { return m_folder.run(args); }
    // Counts the entries directly in the folder, not those in subfolders. A default-constructed
    // iterator is the end.
    std::size_t file_count() {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator()));
    }

    ToolFolder m_folder;
};

} // namespace

TEST_F(PmrcTool, WritesTheSourceWithIncludesFromTheSearchPath) {
    write("app.rc", "#include \"ids.h\"\nMENU ID_MENU { MENUITEM \"a\", 1 }\n");
    ASSERT_EQ(run("-I inc app.rc -o res.cpp"), 0) << read("err.txt");
    // Type 3 is a menu, and the 4 can only come from ID_MENU in inc/ids.h.
    EXPECT_NE(read("res.cpp").find("register_resource(3, 4, resource_3_4)"), std::string::npos);
    EXPECT_EQ(read("err.txt"), "");
}

// Covers the other spellings as well: -Iinc without a blank and the include in angle brackets.
TEST_F(PmrcTool, ListsToStandardOutput) {
    write("app.rc", "#include <ids.h>\nMENU ID_MENU { MENUITEM \"a\", 1 }\n");
    ASSERT_EQ(run("--list -Iinc app.rc"), 0) << read("err.txt");
    EXPECT_EQ(read("out.txt"), "MENU 4\n1 1 0x0001 \"a\"\n");
}

TEST_F(PmrcTool, BadInputLeavesThePreviousOutputAlone) {
    write("res.cpp", "previous output\n");
    write("app.rc", "#include \"ids.h\"\nMENU ID_MENU {\n  MENUITEM \"a\", IDM_NONE\n}\n");
    // Must be taken before the run, which adds out.txt and err.txt.
    const auto files_before = file_count();
    EXPECT_EQ(run("-I inc app.rc -o res.cpp"), 1);
    EXPECT_EQ(read("err.txt"), "app.rc:3:17: unknown constant 'IDM_NONE'\n");
    // The error comes in the third line of the script, and by then the old output must not have
    // been opened for writing or removed.
    EXPECT_EQ(read("res.cpp"), "previous output\n");
    EXPECT_EQ(file_count(), files_before + 2); // out.txt and err.txt; no temporary left
}

// Status 2 means the arguments make no sense; status 1 means they do, but the script cannot be
// used.
TEST_F(PmrcTool, RefusesBadArguments) {
    write("app.rc", "MENU 1 { }\n");
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("app.rc"), 2);                   // neither -o nor --list
    EXPECT_EQ(run("--list app.rc -o res.cpp"), 2); // both
    EXPECT_EQ(run("missing.rc -o res.cpp"), 1);
    EXPECT_NE(read("err.txt").find("missing.rc"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_folder.path() / "res.cpp"));
}

TEST_F(PmrcTool, ReportsAMissingIncludeAtTheDirective) {
    write("app.rc", "#include \"ids.h\"\n");
    EXPECT_EQ(run("app.rc -o res.cpp"), 1); // no -I inc
    // The place is that of the #include, so the user sees which line asked for the file.
    EXPECT_EQ(read("err.txt"), "app.rc:1:2: cannot open include file 'ids.h'\n");
}

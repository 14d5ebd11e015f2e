// pmrc's command line: help and version on standard output, usage errors with status 2, and
// the folder of its own headers, searched after the -I folders.
#include <gtest/gtest.h>

#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

struct CommandLine {
    const char* name;
    // Pasted into a shell line, so blanks separate the arguments.
    const char* args;
    int status;
    // Only the beginning is compared, which keeps the rows free of the full help text. An empty
    // string matches any output.
    const char* output_start;
    const char* first_error; // the first line of standard error; "" for none
};

void PrintTo(const CommandLine& c, std::ostream* os) {
    *os << c.name;
}

class CommandLines : public testing::TestWithParam<CommandLine> {};

} // namespace

TEST_P(CommandLines, GiveThisStatusAndOutput) {
    const auto& c = GetParam();
    ToolFolder folder;
    // A good script is present in each case, so a failure can only come from the arguments. The
    // row two_scripts names a b.rc that does not exist and still expects the usage error:
    // arguments are judged before files are opened.
    folder.write("app.rc", "MENU 1 { }\n");
    EXPECT_EQ(folder.run(c.args), c.status);
    EXPECT_TRUE(folder.read("out.txt").starts_with(c.output_start)) << folder.read("out.txt");
    EXPECT_EQ(folder.first_error_line(), c.first_error);
    // Status 2 stands for a wrong command line, and then the usage text must come after the
    // message. Its last line is enough to show that.
    if (c.status == 2) {
        EXPECT_TRUE(folder.read("err.txt").ends_with("\n       pmrc --list [-I DIR]... SCRIPT\n"))
            << "usage follows the message";
    }
    // Holds for --help beside -o x.cpp too: help wins and nothing is compiled.
    EXPECT_FALSE(fs::exists(folder.path() / "x.cpp"));
}

// PMRC_VERSION has to be a string literal, since it is joined to its neighbours at compile time. A
// lone dash is an unknown option and does not mean standard input.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    testing::Values(
        CommandLine{"help", "--help", 0, "usage: pmrc [-I DIR]... SCRIPT -o OUTPUT.cpp\n", ""},
        CommandLine{"help_among_other_arguments", "app.rc --help -o x.cpp", 0, "usage: pmrc ", ""},
        CommandLine{"version", "--version", 0, "pmrc " PMRC_VERSION "\n", ""},
        CommandLine{"unknown_option", "--frobnicate app.rc -o x.cpp", 2, "",
                    "pmrc: unknown option '--frobnicate'"},
        CommandLine{"lone_dash", "- -o x.cpp", 2, "", "pmrc: unknown option '-'"},
        CommandLine{"folder_missing_after_I", "--list app.rc -I", 2, "", "pmrc: -I needs a folder"},
        CommandLine{"name_missing_after_o", "app.rc -o", 2, "", "pmrc: -o needs a file name"},
        CommandLine{"no_script", "--list -I .", 2, "", "pmrc: no script given"},
        CommandLine{"two_scripts", "app.rc b.rc --list", 2, "",
                    "pmrc: one script at a time: 'app.rc' and 'b.rc'"},
        CommandLine{"neither_output_nor_list", "app.rc", 2, "", "pmrc: give -o or --list"},
        CommandLine{"both_output_and_list", "--list app.rc -o x.cpp", 2, "",
                    "pmrc: --list and -o exclude each other"}),
    [](const auto& info) { return std::string(info.param.name); });

// On Linux each write to /dev/full fails for lack of space. Output is often buffered, so the
// failure may show only when it is flushed; pmrc has to check that before it reports success.
TEST(PmrcStandardOutput, AFailedWriteIsAnError) {
    ToolFolder folder;
    folder.write("app.rc", "MENU 1 { }\n");
    for (const char* args : {"--list app.rc", "--help", "--version"}) {
        EXPECT_EQ(folder.run(args, PMRC_PATH, "", "/dev/full"), 1) << args;
        EXPECT_EQ(folder.read("err.txt"),
                  "pmrc: cannot write standard output: No space left on device\n")
            << args;
    }
}

namespace {

// Defines neither constant, so the listed style shows which pmstyle.h was read: 0x2001 with pmrc's
// own, 0x0100 with the one in mine.
const char* const script_with_styles =
    "#include \"pmstyle.h\"\nMENU 1 { MENUITEM \"a\", 1, MIS_TEXT | MIA_CHECKED }\n";

} // namespace

TEST(PmrcOwnHeaders, AreFoundAfterTheIncludeFolders) {
    ToolFolder folder;
    folder.write("app.rc", script_with_styles);
    ASSERT_EQ(folder.run("--list app.rc"), 0) << folder.read("err.txt");
    EXPECT_EQ(folder.read("out.txt"), "MENU 1\n1 1 0x2001 \"a\"\n");

    // The values differ from pmrc's own on purpose. With equal ones the test could not tell which
    // header came first.
    folder.write("mine/pmstyle.h", "#define MIS_TEXT 0x0100\n#define MIA_CHECKED 0\n");
    ASSERT_EQ(folder.run("--list -I mine app.rc"), 0) << folder.read("err.txt");
    EXPECT_EQ(folder.read("out.txt"), "MENU 1\n1 1 0x0100 \"a\"\n");
}

// The executable and its headers keep their places relative to each other when installed
// or moved; nothing refers to the build tree by its absolute path.
TEST(PmrcOwnHeaders, MoveWithTheExecutable) {
    ToolFolder folder;
    folder.write("app.rc", script_with_styles);
    const fs::path built = PMRC_PATH;
    // The way from the executable's folder to its headers, reused below to rebuild the same layout
    // elsewhere.
    const fs::path headers = fs::relative(PMRC_BUILD_INCLUDE_DIR, built.parent_path());
    // Two folders deep, so that a header path that climbs with ".." still ends inside the
    // temporary folder.
    const fs::path moved = folder.path() / "tree" / "bin" / built.filename();
    fs::create_directories(moved.parent_path());
    fs::copy_file(built, moved);
    // Only the executable has been copied so far. If it knew the build tree's absolute path, it
    // would find the header there and this run would succeed.
    ASSERT_EQ(folder.run("--list app.rc", moved), 1);
    EXPECT_EQ(folder.read("err.txt"), "app.rc:1:2: cannot open include file 'pmstyle.h'\n");

    // The parent must exist before the copy, which creates just the last folder.
    fs::create_directories((moved.parent_path() / headers).parent_path());
    fs::copy(PMRC_BUILD_INCLUDE_DIR, moved.parent_path() / headers);
    ASSERT_EQ(folder.run("--list app.rc", moved), 0) << folder.read("err.txt");
    EXPECT_EQ(folder.read("out.txt"), "MENU 1\n1 1 0x2001 \"a\"\n");
}

// Scripts and files that pmrc cannot compile: each ends with one message and status 1, never
// a crash, a hang or unbounded memory.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs pmrc on one bad input at a time, each a row that makes its own files in a new folder and
// gives the arguments and the first error line to expect. One test body serves all rows, and its
// last check looks for x.cpp, so each row has to pass that name to -o.
constexpr std::size_t mib = 1024 * 1024;

// Constants that double at each line: A40 stands for 2^40 ones added up.
std::string doubling_constants(int count) {
    std::string script = "#define A0 1\n";
    for (int i = 1; i <= count; ++i)
        script += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "+A" +
                  std::to_string(i - 1) + "\n";
    return script + "MENU 1 { MENUITEM \"a\", A" + std::to_string(count) + " }\n";
}

// Extending an empty file with truncate writes no data, so even the 3 GiB script takes hardly any
// disk space or time.
void sparse_file(const ToolFolder& folder, const std::string& name, off_t size) {
    folder.write(name, "");
    ASSERT_EQ(::truncate((folder.path() / name).c_str(), size), 0);
}

// Rows fill the fields by position, so their order matters; run_prefix comes last because most
// rows leave it out.
struct BadInput {
    const char* name;
    std::function<void(const ToolFolder&)> make; // the files in the folder
    std::string args;
    std::string first_error;
    std::string run_prefix = ""; // shell words before the command
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in place of the
// object's raw bytes.
void PrintTo(const BadInput& b, std::ostream* os) {
    *os << b.name;
}

class BadInputs : public testing::TestWithParam<BadInput> {};

// Root may enter any folder; anyone else may not enter one without permissions.
std::string as_an_ordinary_user() {
    return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
}

} // namespace

TEST_P(BadInputs, EndWithOneMessageAndStatus1) {
    const auto& bad = GetParam();
    ToolFolder folder;
    bad.make(folder);
    EXPECT_EQ(folder.run(bad.args, PMRC_PATH, bad.run_prefix), 1);
    EXPECT_EQ(folder.first_error_line(), bad.first_error);
    EXPECT_EQ(folder.read("out.txt"), "");
    EXPECT_FALSE(fs::exists(folder.path() / "x.cpp"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputs,
    testing::Values(
        BadInput{"symbolic_link_loop",
                 [](const ToolFolder& f) { fs::create_symlink("loop.rc", f.path() / "loop.rc"); },
                 "loop.rc -o x.cpp",
                 "pmrc: cannot open loop.rc: Too many levels of symbolic links"},
        BadInput{"name_longer_than_the_system_allows", [](const ToolFolder&) {},
                 std::string(300, 'n') + ".rc -o x.cpp",
                 "pmrc: cannot open " + std::string(300, 'n') + ".rc: File name too long"},
        BadInput{"folder_that_may_not_be_entered",
                 [](const ToolFolder& f) {
                     f.write("closed/app.rc", "MENU 1 { }\n");
                     // Permissions go last, since an ordinary user could not write app.rc into a
                     // closed folder.
                     fs::permissions(f.path() / "closed", fs::perms::none);
                 },
                 "closed/app.rc -o x.cpp", "pmrc: cannot open closed/app.rc: Permission denied",
                 as_an_ordinary_user()},
        BadInput{"a_file_on_the_way", [](const ToolFolder& f) { f.write("file", ""); },
                 "file/app.rc -o x.cpp", "pmrc: cannot open file/app.rc: Not a directory"},
        BadInput{"a_folder", [](const ToolFolder& f) { f.write("dir/a.h", ""); }, "dir -o x.cpp",
                 "pmrc: cannot open dir: Is a directory"},
        BadInput{"a_fifo_that_nobody_writes",
                 [](const ToolFolder& f) {
                     // A plain open for reading would wait here for a writer, so a pmrc that did
                     // not check the file type first would hang.
                     ASSERT_EQ(::mkfifo((f.path() / "fifo.rc").c_str(), 0600), 0);
                 },
                 "fifo.rc -o x.cpp", "pmrc: cannot open fifo.rc: not a regular file"},
        BadInput{"script_too_large",
                 [](const ToolFolder& f) { sparse_file(f, "big.rc", off_t(3) << 30); },
                 "big.rc -o x.cpp",
                 "pmrc: big.rc: too large (3221225472 bytes; the limit is 16777216)"},
        BadInput{"include_file_too_large",
                 [](const ToolFolder& f) {
                     f.write("app.rc", "// big\n#include \"big.h\"\n");
                     // One byte over the limit: 16 * 1048576 + 1 = 16777217.
                     sparse_file(f, "inc/big.h", off_t(16 * mib + 1));
                 },
                 "-I inc app.rc -o x.cpp",
                 "app.rc:2:2: inc/big.h: too large (16777217 bytes; the limit is 16777216)"},
        BadInput{"includes_too_large_together",
                 [](const ToolFolder& f) {
                     f.write("app.rc", "#include \"half.h\"\n#include \"half.h\"\n");
                     f.write("half.h", std::string(9 * mib, ' '));
                 },
                 "app.rc -o x.cpp",
                 "app.rc:2:2: half.h: too large (18874404 bytes with the files read before it; "
                 "the limit is 16777216)"},
        BadInput{"constants_doubling_forty_times",
                 [](const ToolFolder& f) { f.write("app.rc", doubling_constants(40)); },
                 "app.rc -o x.cpp",
                 "app.rc:42:24: number out of range: 1099511627776 is not an identifier (-1 to "
                 "65535)"},
        BadInput{"identifier_of_a_mebibyte",
                 [](const ToolFolder& f) {
                     // Two spaces put the name at column 3; the message must shorten it and not
                     // repeat the whole mebibyte.
                     f.write("app.rc", "MENU 1 {\n  " + std::string(mib, 'X') + "\n}\n");
                 },
                 "app.rc -o x.cpp",
                 "app.rc:2:3: unknown keyword 'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX...', "
                 "expected MENUITEM, SUBMENU or END"},
        BadInput{"text_longer_than_a_template",
                 [](const ToolFolder& f) {
                     // The limit is the 65535 bytes of a template less 12 for the size, code page,
                     // item count, style, id and text length, two bytes each. Column 12 is the
                     // opening quote.
                     f.write("app.rc", "MENU 1\nBEGIN\n  MENUITEM \"" + std::string(70000, 'x') +
                                           "\", 1\nEND\n");
                 },
                 "app.rc -o x.cpp",
                 "app.rc:3:12: text too long (70000 bytes; the limit is 65523)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where -o leads: a regular file is replaced whole, through the symbolic links that lead to
// it; a device or a FIFO is written through and stays what it is; an output that is one of
// the inputs, or a folder, is refused with one line, status 1 and nothing written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "tool_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* script = "#include \"ids.h\"\nMENU ID_MENU { }\n";
constexpr const char* ids_h = "#define ID_MENU 4\n";
constexpr const char* registration = "pm::res::register_resource(3, 4, resource_3_4);";

struct Target {
    const char* name;
    std::function<void(const ToolFolder&)> make; // beside app.rc and ids.h
    std::string output;                          // as given to -o
    int status;
    std::string error; // the whole of standard error
    // What the target is afterwards: its type (after links), and the file that holds the
    // source, if any ("" for none).
    fs::file_type type;
    std::string holds_source;
    bool fifo = false; // the test reads the output from the FIFO
};

void PrintTo(const Target& t, std::ostream* os) {
    *os << t.name;
}

class OutputTargets : public testing::TestWithParam<Target> {};

// The system's devices are written by an ordinary user, who may write them but not replace
// them: a pmrc that replaced its output would fail here, not break the machine.
std::string for_a_system_device(const std::string& output) {
    return output.starts_with("/dev/") && geteuid() == 0
               ? "setpriv --reuid=65534 --regid=65534 --clear-groups"
               : "";
}

// The folder's entries, but the test's own standard output and error.
std::set<std::string> entries(const ToolFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        const std::string name = entry.path().lexically_relative(folder.path()).string();
        if (name != "out.txt" && name != "err.txt")
            names.insert(name);
    }
    return names;
}

} // namespace

TEST_P(OutputTargets, AreWrittenAsCompilersWriteThem) {
    const auto& t = GetParam();
    ToolFolder folder;
    folder.write("app.rc", script);
    folder.write("ids.h", ids_h);
    t.make(folder);
    const auto before = entries(folder);
    int reader = -1;
    if (t.fifo) {
        // A reader that is there before pmrc opens the FIFO, so that its open does not wait.
        reader = ::open((folder.path() / t.output).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
    }
    EXPECT_EQ(folder.run("-o '" + t.output + "' app.rc", PMRC_PATH, for_a_system_device(t.output)),
              t.status);
    EXPECT_EQ(folder.read("err.txt"), t.error);

    const fs::path output =
        fs::path(t.output).is_absolute() ? fs::path(t.output) : folder.path() / t.output;
    EXPECT_EQ(fs::status(output).type(), t.type);
    EXPECT_EQ(folder.read("app.rc"), script);
    EXPECT_EQ(folder.read("ids.h"), ids_h);
    if (t.fifo) {
        std::string got(4096, '\0');
        const ssize_t n = ::read(reader, got.data(), got.size());
        ::close(reader);
        ASSERT_GT(n, 0);
        EXPECT_NE(got.find(registration), std::string::npos);
    }
    if (!t.holds_source.empty()) {
        EXPECT_NE(folder.read(t.holds_source).find(registration), std::string::npos);
        auto after = entries(folder);
        after.erase(t.holds_source);
        auto expected = before;
        expected.erase(t.holds_source);
        EXPECT_EQ(after, expected) << "no temporary left, no link replaced";
    } else {
        EXPECT_EQ(entries(folder), before) << "nothing written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputTargets,
    testing::Values(
        Target{"regular_file", [](const ToolFolder& f) { f.write("res.cpp", "old\n"); }, "res.cpp",
               0, "", fs::file_type::regular, "res.cpp"},
        Target{"new_file", [](const ToolFolder&) {}, "res.cpp", 0, "", fs::file_type::regular,
               "res.cpp"},
        Target{"new_file_in_a_folder", [](const ToolFolder& f) { f.write("gen/keep", ""); },
               "gen/res.cpp", 0, "", fs::file_type::regular, "gen/res.cpp"},
        Target{"symbolic_link_to_a_file",
               [](const ToolFolder& f) {
                   f.write("gen/res.cpp", "old\n");
                   fs::create_symlink("gen/res.cpp", f.path() / "link.cpp");
               },
               "link.cpp", 0, "", fs::file_type::regular, "gen/res.cpp"},
        Target{"chain_of_links_to_a_file",
               [](const ToolFolder& f) {
                   f.write("gen/res.cpp", "old\n");
                   fs::create_symlink("res.cpp", f.path() / "gen" / "near.cpp");
                   fs::create_symlink("gen/near.cpp", f.path() / "link.cpp");
               },
               "link.cpp", 0, "", fs::file_type::regular, "gen/res.cpp"},
        Target{"dangling_symbolic_link",
               [](const ToolFolder& f) {
                   f.write("gen/keep", "");
                   fs::create_symlink("gen/res.cpp", f.path() / "link.cpp");
               },
               "link.cpp", 0, "", fs::file_type::regular, "gen/res.cpp"},
        Target{"dev_null", [](const ToolFolder&) {}, "/dev/null", 0, "", fs::file_type::character,
               ""},
        Target{"full_device", [](const ToolFolder&) {}, "/dev/full", 1,
               "pmrc: cannot write /dev/full: No space left on device\n", fs::file_type::character,
               ""},
        Target{"fifo_with_a_reader",
               [](const ToolFolder& f) {
                   ASSERT_EQ(::mkfifo((f.path() / "res.fifo").c_str(), 0600), 0);
               },
               "res.fifo", 0, "", fs::file_type::fifo, "", true},
        Target{"the_script_itself", [](const ToolFolder&) {}, "app.rc", 1,
               "pmrc: the output would overwrite the input app.rc\n", fs::file_type::regular, ""},
        Target{"the_script_by_a_link",
               [](const ToolFolder& f) { fs::create_symlink("app.rc", f.path() / "res.cpp"); },
               "res.cpp", 1, "pmrc: the output would overwrite the input app.rc\n",
               fs::file_type::regular, ""},
        Target{"the_script_by_a_hard_link",
               [](const ToolFolder& f) {
                   fs::create_hard_link(f.path() / "app.rc", f.path() / "res.cpp");
               },
               "res.cpp", 1, "pmrc: the output would overwrite the input app.rc\n",
               fs::file_type::regular, ""},
        Target{"an_included_file", [](const ToolFolder&) {}, "./ids.h", 1,
               "pmrc: the output would overwrite the input ids.h\n", fs::file_type::regular, ""},
        Target{"a_folder", [](const ToolFolder& f) { f.write("gen/keep", ""); }, "gen", 1,
               "pmrc: cannot write gen: Is a directory\n", fs::file_type::directory, ""},
        Target{"a_link_to_a_folder",
               [](const ToolFolder& f) {
                   f.write("gen/keep", "");
                   fs::create_symlink("gen", f.path() / "link");
               },
               "link", 1, "pmrc: cannot write link: Is a directory\n", fs::file_type::directory,
               ""},
        Target{"a_folder_that_is_not_there", [](const ToolFolder&) {}, "gen/res.cpp", 1,
               "pmrc: cannot write gen/res.cpp: No such file or directory\n",
               fs::file_type::not_found, ""}),
    [](const auto& info) { return std::string(info.param.name); });

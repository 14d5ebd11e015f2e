// pmrc at the most input it reads: in the shapes that cost it most memory for their size, a
// script within the limit compiles, or stops at its first fault, in at most ten times its
// size of memory beyond what the program needs to start.
#include <gtest/gtest.h>

#include <functional>

#include "tool_folder.h"

namespace {

constexpr std::size_t mib = 1024 * 1024;
constexpr std::size_t input_limit = 16 * mib;
// What pmrc's address space holds before it reads a script (about 6 MB here), with room.
constexpr std::size_t program_base = 16 * mib;

// A name of its own for each number, as short as names go.
std::string name(std::size_t n) {
    static constexpr std::string_view first =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    static constexpr std::string_view rest =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";
    std::string out(1, first[n % first.size()]);
    for (n /= first.size(); n > 0; n /= rest.size())
        out += rest[n % rest.size()];
    return out;
}

std::string repeated_until_full(const std::string& head, const std::string& unit,
                                const std::string& tail) {
    std::string script = head;
    while (script.size() + unit.size() + tail.size() <= input_limit)
        script += unit;
    return script + tail;
}

std::string names_without_values() {
    std::string script;
    for (std::size_t i = 0; script.size() + 32 < input_limit; ++i)
        script += "#define " + name(i) + "\n";
    return script + "MENU 1 { }\n";
}

// Chains of constants, each worked out once and kept: the first use of a chain's last
// constant works out the whole chain.
std::string constants_worked_out() {
    std::string script;
    for (std::size_t chain = 0; script.size() + 2000 < input_limit; ++chain) {
        const std::string c = name(chain) + "_";
        script += "#define " + c + "0 1\n";
        for (int i = 1; i <= 50; ++i)
            script += "#define " + c + std::to_string(i) + " " + c + std::to_string(i - 1) + "\n";
        script += "MENU " + std::to_string(chain + 1) + " { MENUITEM \"\", " + c + "50 }\n";
    }
    return script;
}

std::string every_resource() {
    std::string script;
    for (int id = 1; id <= 0xFFFF; ++id)
        script += "MENU " + std::to_string(id) + "{}DLGTEMPLATE " + std::to_string(id) +
                  "{DIALOG\"\",1,1,1,1,1{}}\n";
    return script;
}

std::string menus_full_of_items() {
    std::string script;
    for (int id = 1; script.size() + 200000 < input_limit; ++id) {
        script += "MENU " + std::to_string(id) + " {\n";
        for (int i = 0; i < 10000; ++i)
            script += "MENUITEM \"\", 1\n";
        script += "}\n";
    }
    return script;
}

std::string nested_conditionals() {
    const std::size_t depth = (input_limit - 32) / (9 + 7);
    std::string script;
    for (std::size_t i = 0; i < depth; ++i)
        script += "#ifdef X\n";
    for (std::size_t i = 0; i < depth; ++i)
        script += "#endif\n";
    return script + "MENU 1 { }\n";
}

struct Limit {
    const char* name;
    std::function<std::string()> script;
    int status;
    std::string first_error; // "" for none
};

void PrintTo(const Limit& l, std::ostream* os) {
    *os << l.name;
}

class AtTheInputLimit : public testing::TestWithParam<Limit> {};

} // namespace

TEST_P(AtTheInputLimit, TakesAtMostTenTimesTheScriptInMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the bound";
#endif
    const auto& limit = GetParam();
    ToolFolder folder;
    const std::string script = limit.script();
    ASSERT_LE(script.size(), input_limit);
    folder.write("app.rc", script);
    const std::size_t bound_kib = (10 * script.size() + program_base) / 1024;
    const std::string prefix = "ulimit -v " + std::to_string(bound_kib) + " &&";
    EXPECT_EQ(folder.run("--list app.rc", PMRC_PATH, prefix, "/dev/null"), limit.status);
    EXPECT_EQ(folder.first_error_line(), limit.first_error);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AtTheInputLimit,
    testing::Values(
        Limit{"commas", [] { return std::string(input_limit, ','); }, 1,
              "app.rc:1:1: unexpected ',', expected MENU or DLGTEMPLATE"},
        Limit{"one_long_expression",
              [] { return repeated_until_full("MENU 1 { MENUITEM \"a\", 1", "+1-1", " }\n"); }, 0,
              ""},
        Limit{"a_long_constant",
              [] {
                  return repeated_until_full("#define A 1", "+1-1",
                                             "\nMENU 1 { MENUITEM \"a\", A }\n");
              },
              0, ""},
        Limit{"names_without_values", names_without_values, 0, ""},
        Limit{"constants_worked_out", constants_worked_out, 0, ""},
        Limit{"every_resource", every_resource, 0, ""},
        Limit{"menus_full_of_items", menus_full_of_items, 0, ""},
        Limit{"nested_conditionals", nested_conditionals, 0, ""},
        Limit{"one_long_text",
              [] { return repeated_until_full("MENU 1 { MENUITEM \"", "t", "\", 1 }\n"); }, 1,
              "app.rc:1:19: text too long (16777190 bytes; the limit is 65523)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Below what the script itself needs, pmrc still ends with one line.
TEST(PmrcMemory, RunningOutIsOneMessageAndStatus1) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    ToolFolder folder;
    folder.write("app.rc", std::string(15 * mib, ' '));
    const std::string prefix =
        "ulimit -v " + std::to_string((program_base / 2 + 4 * mib) / 1024) + " &&";
    EXPECT_EQ(folder.run("app.rc -o x.cpp", PMRC_PATH, prefix), 1);
    EXPECT_EQ(folder.read("err.txt"), "pmrc: out of memory\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.cpp"));
}

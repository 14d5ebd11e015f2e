// The Windows programs on a console: under Wine, a program whose standard input and output are
// a terminal gets a Windows console, which reads the terminal raw, key by key (Enter is a
// carriage return), hands over each typed line when Enter is pressed, ended by CR LF, and draws
// the screen on the terminal with escape sequences of its own. So the dialogue's texts are
// looked for in order, not byte for byte; each must be there before the program waits for the
// entry that follows it. The terminal is raw from the start: Wine makes it so only once the
// program reads, and keys typed before would meet the terminal's own line editing.

#include "support/program_runner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using program_runner::Dialogue;

namespace {

struct Program {
    const char* name;
    const char* path;
    const char* items;
    const char* first;
    const char* second;
};

const Program programs[] = {
    {"strsort", STRSORT_PATH, "strings", "pear", "apple"},
    {"numsort", NUMSORT_PATH, "numbers", "9", "-3"},
};

void PrintTo(const Program& p, std::ostream* os) {
    *os << p.name;
}

class WineConsole : public testing::TestWithParam<Program> {};

TEST_P(WineConsole, LinesTypedWithEnterAreTheEntries) {
    const Program& p = GetParam();
    const std::string heading = std::string("Enter ") + p.items + " to be sorted...";
    Dialogue dialogue(p.path, Dialogue::Link::raw_terminal);
    ASSERT_TRUE(dialogue.expect(heading)) << dialogue.transcript();
    ASSERT_TRUE(dialogue.expect(" 1:")) << dialogue.transcript();
    dialogue.send(std::string(p.first) + "\r");
    ASSERT_TRUE(dialogue.expect(" 2:")) << dialogue.transcript();
    dialogue.send(std::string(p.second) + "\r");
    ASSERT_TRUE(dialogue.expect(" 3:")) << dialogue.transcript();
    dialogue.send("\r");
    ASSERT_TRUE(dialogue.expect(std::string("Here are the sorted ") + p.items + "..."))
        << dialogue.transcript();
    ASSERT_TRUE(dialogue.expect(std::string(" 1: ") + p.second + "\r")) << dialogue.transcript();
    ASSERT_TRUE(dialogue.expect(std::string(" 2: ") + p.first + "\r")) << dialogue.transcript();
    ASSERT_TRUE(dialogue.expect(heading)) << dialogue.transcript();
    ASSERT_TRUE(dialogue.expect(" 1:")) << dialogue.transcript();
    // An empty entry at the first prompt ends the program.
    dialogue.send("\r");
    const auto result = dialogue.finish();
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, WineConsole, testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

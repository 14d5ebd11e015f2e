// The console behaviour of both built programs: prompts reach a terminal and a driving program
// before the program waits, and no failure of standard input or output ends it badly.

#include "support/program_runner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using program_runner::Dialogue;
using program_runner::Input;
using program_runner::Output;

namespace {

struct Program {
    const char* name;
    const char* path;
    const char* items; // "strings" or "numbers"
    const char* first;
    const char* second;
};

const Program programs[] = {
    {"strsort", STRSORT_PATH, "strings", "pear", "apple"},
    {"numsort", NUMSORT_PATH, "numbers", "9", "-3"},
};

std::string entry_heading(const Program& p) {
    return std::string("\nEnter ") + p.items + " to be sorted...\n";
}

void PrintTo(const Program& p, std::ostream* os) {
    *os << p.name;
}

// The output of one cycle of two entries, then the start of the next cycle; on a terminal the
// typed entries and their line ends stand between the prompts.
std::string two_entry_output(const Program& p, bool echoed) {
    auto typed = [&](const char* entry) { return echoed ? std::string(entry) + "\n" : ""; };
    auto written = [](const std::string& text) { return program_runner::with_line_ends(text); };
    return written(entry_heading(p) + " 1: ") + typed(p.first) + written(" 2: ") + typed(p.second) +
           written(" 3: ") + typed("") +
           written("\nHere are the sorted " + std::string(p.items) + "...\n 1: " + p.second +
                   "\n 2: " + p.first + "\n" + entry_heading(p) + " 1: ") +
           typed("");
}

std::string on_terminal(const std::string& text) {
    std::string screen;
    for (char c : text) {
        if (c == '\n') {
            screen += '\r';
        }
        screen += c;
    }
    return screen;
}

class ConsoleIo : public testing::TestWithParam<Program> {};

// Each step waits for the prompt before it types the entry: a prompt held back in a buffer would
// leave both sides waiting, and the expectation would time out.
void run_two_entry_dialogue(const Program& p, Dialogue& dialogue) {
    ASSERT_TRUE(dialogue.expect(" 1: ")) << dialogue.transcript();
    dialogue.send(std::string(p.first) + "\n");
    ASSERT_TRUE(dialogue.expect(" 2: ")) << dialogue.transcript();
    dialogue.send(std::string(p.second) + "\n");
    ASSERT_TRUE(dialogue.expect(" 3: ")) << dialogue.transcript();
    dialogue.send("\n");
    ASSERT_TRUE(dialogue.expect("sorted")) << dialogue.transcript();
    ASSERT_TRUE(dialogue.expect(" 1: ")) << dialogue.transcript();
    ASSERT_TRUE(dialogue.expect(" 1: ")) << dialogue.transcript();
    dialogue.send("\n");
}

TEST_P(ConsoleIo, TerminalShowsEachPromptBeforeTheProgramWaits) {
    const Program& p = GetParam();
    Dialogue dialogue(p.path, Dialogue::Link::terminal);
    run_two_entry_dialogue(p, dialogue);
    const auto result = dialogue.finish();
    // The terminal echoes what is typed, line ends included, and turns every line feed into a
    // carriage return and line feed.
    std::string expected = on_terminal(two_entry_output(p, true));
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

TEST_P(ConsoleIo, DriverOnTwoPipesReadsEachPromptBeforeItAnswers) {
    const Program& p = GetParam();
    Dialogue dialogue(p.path, Dialogue::Link::pipes);
    run_two_entry_dialogue(p, dialogue);
    const auto result = dialogue.finish();
    EXPECT_EQ(result.out, two_entry_output(p, false));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

TEST_P(ConsoleIo, FailedWritesEndNothingBadly) {
    const Program& p = GetParam();
    // Enough cycles to fill the output buffer many times over after the first failure.
    std::string input;
    for (int k = 0; k < 20000; ++k) {
        input += std::string(p.first) + "\n" + p.second + "\n\n";
    }
    for (Output output : {Output::closed_pipe, Output::closed, Output::full_device}) {
        const auto result = program_runner::run({p.path}, input, output);
        EXPECT_EQ(result.status, 0) << static_cast<int>(output);
        EXPECT_EQ(result.err, "") << static_cast<int>(output);
    }
}

TEST_P(ConsoleIo, ClosedOrUnreadableInputIsEndOfInput) {
    const Program& p = GetParam();
    for (Input input : {Input::closed, Input::write_only}) {
        const auto result = program_runner::run({p.path}, "", Output::pipe, input);
        EXPECT_EQ(result.out, program_runner::with_line_ends(entry_heading(p) + " 1: "))
            << static_cast<int>(input);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
    }
}

TEST_P(ConsoleIo, ArgumentsAreIgnored) {
    const Program& p = GetParam();
    const std::string input = std::string(p.first) + "\n" + p.second + "\n\n\n";
    const auto plain = program_runner::run({p.path}, input);
    const auto with_arguments = program_runner::run({p.path, "-h", "--version", "x"}, input);
    EXPECT_EQ(with_arguments.out, plain.out);
    EXPECT_EQ(with_arguments.status, 0);
    EXPECT_EQ(with_arguments.err, "");
}

// A cycle whose lines are all at hand is taken where it stands; one with a carriage return in it
// is read line by line. Both ways give the same output, over cycles of every size, entries of
// every length (a few too long), and cycles split between two reads of the input.
TEST_P(ConsoleIo, CyclesAtHandAnswerAsCyclesReadLineByLine) {
    const Program& p = GetParam();
    const bool numbers = std::string(p.items) == "numbers";
    unsigned state = 19;
    auto next = [&](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    std::vector<std::string> cycles;
    std::size_t size = 0;
    while (size < 200000) {
        const unsigned entries = 1 + next(25);
        std::string cycle;
        for (unsigned k = 0; k < entries; ++k) {
            std::string entry;
            if (numbers) {
                entry = std::string(next(3), ' ') +
                        std::to_string(static_cast<int>(next(80001)) - 40000);
            } else {
                entry.resize(1 + next(next(20) == 0 ? 90 : 79));
                for (char& c : entry) {
                    c = static_cast<char>(0x20 + next(0x5f));
                }
            }
            cycle += entry + "\n";
        }
        cycles.push_back(entries < 25 ? cycle + "\n" : cycle);
        size += cycles.back().size();
    }
    std::string at_hand, line_by_line;
    for (const std::string& cycle : cycles) {
        at_hand += cycle;
        for (char c : cycle) {
            line_by_line += c == '\n' ? "\r\n" : std::string(1, c);
        }
    }
    const auto plain = program_runner::run({p.path}, at_hand + "\n");
    const auto read = program_runner::run({p.path}, line_by_line + "\n");
    EXPECT_EQ(plain.out.size(), read.out.size());
    EXPECT_TRUE(plain.out == read.out);
    EXPECT_EQ(plain.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, ConsoleIo, testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// numsort run on input files: each case is the whole input and the whole expected output.

#include "support/program_runner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The leading line feed leaves a blank line after a list. In the heading below it ends the line of
// the last prompt, which the input file's own line feeds do not do.
const std::string enter = "\nEnter numbers to be sorted...\n";
const std::string sorted = "\nHere are the sorted numbers...\n";

// The prompts follow one another on one line, because input from a file is not echoed: prompts(3)
// gives " 1:  2:  3: ". The count includes the prompt answered by the empty entry, so five numbers
// need prompts(6), but a full cycle of 25 stops at prompts(25).
std::string prompts(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += (k < 10 ? " " : "") + std::to_string(k) + ": ";
    }
    return text;
}

// 25 down to 1 as input; as a list, numbered, 1 to 25.
std::string twenty_five(bool listed) {
    std::string text;
    for (int k = 1; k <= 25; ++k) {
        const std::string number = (k < 10 ? " " : "") + std::to_string(k);
        // For k = 1 the input line is 25 and the list line is " 1: 1"; only the slot number is
        // padded.
        text += listed ? number + ": " + std::to_string(k) : std::to_string(26 - k);
        text += "\n";
    }
    return text;
}

struct DialogueCase {
    const char* name;
    std::string input;
    std::string output;
};

// Each output ends with the first prompt of a cycle that gets an empty entry or the end of input,
// since nothing else ends the program. In the last case slots 1 and 2 of the table still hold 8
// and 9 from the first cycle, so the list of one line shows that only the new entries count.
const DialogueCase cases[] = {
    {"empty_entry_at_first_prompt", "\n", enter + " 1: "},
    {"empty_input", "", enter + " 1: "},
    {"worked_example", "4\n-2\n9\n4\n1\n\n\n",
     enter + prompts(6) + sorted + " 1: -2\n 2: 1\n 3: 4\n 4: 4\n 5: 9\n" + enter + " 1: "},
    {"blanks_are_an_entry_of_zero", "   \n5\n\n",
     enter + prompts(3) + sorted + " 1: 0\n 2: 5\n" + enter + " 1: "},
    {"wrapped_values_written_in_full", "40000\n-32768\n65535\n32767\nabc\n\n",
     enter + prompts(6) + sorted + " 1: -32768\n 2: -25536\n 3: -1\n 4: 0\n 5: 32767\n" + enter +
         " 1: "},
    {"twenty_five_entries_without_prompt_26", twenty_five(false) + "\n",
     enter + prompts(25) + sorted + twenty_five(true) + enter + " 1: "},
    {"long_line_of_digits_keeps_79", "7" + std::string(78, '3') + "999999\n\n",
     enter + prompts(2) + sorted + " 1: 21845\n" + enter + " 1: "},
    {"carriage_return_line_ends", "3\r\n1\r\n\r\n",
     enter + prompts(3) + sorted + " 1: 1\n 2: 3\n" + enter + " 1: "},
    {"last_line_without_line_feed", "3\n1",
     enter + prompts(3) + sorted + " 1: 1\n 2: 3\n" + enter + " 1: "},
    {"ctrl_z_ends_the_input",
     "5\n2\x1a"
     "7\n8\n",
     enter + prompts(3) + sorted + " 1: 2\n 2: 5\n" + enter + " 1: "},
    // As a Windows console hands typed lines over: each ended by CR LF, and Ctrl-Z then Enter
    // to end the input.
    {"console_lines_then_ctrl_z_and_enter", "5\r\n2\r\n\r\n7\r\n\x1a\r\n",
     enter + prompts(3) + sorted + " 1: 2\n 2: 5\n" + enter + prompts(2) + sorted + " 1: 7\n" +
         enter + " 1: "},
    {"later_cycle_with_fewer_entries", "9\n8\n7\n\n-1\n\n\n",
     enter + prompts(4) + sorted + " 1: 7\n 2: 8\n 3: 9\n" + enter + prompts(2) + sorted +
         " 1: -1\n" + enter + " 1: "},
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in place of the raw
// bytes of the struct.
void PrintTo(const DialogueCase& c, std::ostream* os) {
    *os << c.name;
}

class NumsortDialogue : public testing::TestWithParam<DialogueCase> {};

TEST_P(NumsortDialogue, OutputByteForByte) {
    // Only the expected text is converted to the programs' line ends; the output is compared as it
    // came.
    const auto result = program_runner::run({NUMSORT_PATH}, GetParam().input);
    EXPECT_EQ(result.out, program_runner::with_line_ends(GetParam().output));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NumsortDialogue, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

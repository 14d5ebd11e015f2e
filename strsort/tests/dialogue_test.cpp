// strsort run on input files: each case is the whole input and the whole expected output.

#include "support/program_runner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace std::string_literals;

namespace {

// Its leading line feed gives the blank line after a list, since a list ends its own last line; at
// the start of a run it makes the output begin with an empty line.
const std::string enter = "\nEnter strings to be sorted...\n";
// Here the leading line feed ends the line on which the cycle's prompts stand.
const std::string sorted = "\nHere are the sorted strings...\n";

// The count is that of prompts, not entries: a cycle ended by an empty entry or by the end of
// input has one more prompt than entries, a full one exactly 25. Input from a file is not echoed,
// so the prompts follow each other on one line: prompts(2) gives " 1:  2: ".
std::string prompts(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        // Numbers are padded to two places: 9 gives " 9: ", 10 gives "10: ".
        text += (k < 10 ? " " : "") + std::to_string(k) + ": ";
    }
    return text;
}

struct DialogueCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // A case with a zero byte needs the s suffix on its literal; a plain literal would end at that
    // byte.
    std::string input;
    std::string output;
};

// entry99 down to entry75 as input; as a list, numbered, in ascending order.
std::string twenty_five_lines(bool listed) {
    std::string text;
    for (int k = 1; k <= 25; ++k) {
        // For k = 1 the input gets entry99 and the list entry75; for k = 25 it is the reverse. All
        // the numbers have two digits, so byte order is also numeric order.
        text += listed
                    ? (k < 10 ? " " : "") + std::to_string(k) + ": entry" + std::to_string(74 + k)
                    : "entry" + std::to_string(100 - k);
        text += "\n";
    }
    return text;
}

// The longest text that is listed whole; of a longer line the rest is dropped and does not become
// the next entry.
const std::string x79(79, 'x');

// Built from the strings above during static initialization, so it must stay below them. Every
// output ends with the heading and " 1: ", because a run ends only at an empty first entry.
const DialogueCase cases[] = {
    {"empty_entry_at_first_prompt", "\n", enter + " 1: "},
    {"empty_input", "", enter + " 1: "},
    {"single_entry", "only\n\n\n", enter + prompts(2) + sorted + " 1: only\n" + enter + " 1: "},
    {"upper_case_first", "banana\nApple\napple\nBanana\n\n",
     enter + prompts(5) + sorted + " 1: Apple\n 2: Banana\n 3: apple\n 4: banana\n" + enter +
         " 1: "},
    {"prefix_blanks_and_digits_in_byte_order", "abcd\nabc\n  lead\ntrail  \n   \n9\n10\n\n",
     enter + prompts(8) + sorted +
         " 1:    \n 2:   lead\n 3: 10\n 4: 9\n 5: abc\n 6: abcd\n 7: trail  \n" + enter + " 1: "},
    {"equal_entries_side_by_side", "b\na\nb\na\n\n",
     enter + prompts(5) + sorted + " 1: a\n 2: a\n 3: b\n 4: b\n" + enter + " 1: "},
    {"bytes_above_127_last", "\xe9t\xe9\nzoo\n~\n\x80\n\n",
     enter + prompts(5) + sorted + " 1: zoo\n 2: ~\n 3: \x80\n 4: \xe9t\xe9\n" + enter + " 1: "},
    {"carriage_returns", "b\r\na\rz\na\n\r\n",
     enter + prompts(4) + sorted + " 1: a\n 2: a\rz\n 3: b\n" + enter + " 1: "},
    {"zero_byte_ends_the_text", "ab\0cd\nb\n\0tail\n"s,
     enter + prompts(3) + sorted + " 1: ab\n 2: b\n" + enter + " 1: "},
    {"zero_byte_first_is_empty", "\0x\n"s, enter + " 1: "},
    {"last_line_without_line_feed", "b\na",
     enter + prompts(3) + sorted + " 1: a\n 2: b\n" + enter + " 1: "},
    {"ctrl_z_ends_the_input",
     "b\nab\x1a"
     "cd\nzz\n",
     enter + prompts(3) + sorted + " 1: ab\n 2: b\n" + enter + " 1: "},
    // As a Windows console hands typed lines over: each ended by CR LF, and Ctrl-Z then Enter
    // to end the input.
    {"console_lines_then_ctrl_z_and_enter", "pear\r\napple\r\n\r\nfig\r\n\x1a\r\n",
     enter + prompts(3) + sorted + " 1: apple\n 2: pear\n" + enter + prompts(2) + sorted +
         " 1: fig\n" + enter + " 1: "},
    {"long_line_keeps_79_bytes", x79 + "\n" + std::string(200, 'y') + "\n\n",
     enter + prompts(3) + sorted + " 1: " + x79 + "\n 2: " + std::string(79, 'y') + "\n" + enter +
         " 1: "},
    {"twenty_five_entries_without_prompt_26", twenty_five_lines(false) + "\n",
     enter + prompts(25) + sorted + twenty_five_lines(true) + enter + " 1: "},
    {"twenty_sixth_line_starts_the_next_cycle", twenty_five_lines(false) + "later\n\n\n",
     enter + prompts(25) + sorted + twenty_five_lines(true) + enter + prompts(2) + sorted +
         " 1: later\n" + enter + " 1: "},
    {"later_cycle_with_fewer_entries", "c\nb\na\n\nz\n\n\n",
     enter + prompts(4) + sorted + " 1: a\n 2: b\n 3: c\n" + enter + prompts(2) + sorted +
         " 1: z\n" + enter + " 1: "},
    // Entries that agree in their first eight or sixteen bytes, after a cycle of longer entries
    // whose bytes stay behind the new ones' terminators.
    {"entries_that_differ_late_after_longer_ones",
     "abcdefghijklmnopqrstuvwxyz\nabcdefghijklmnopqrstuvwxyz\n\nabcdefghij\nabcdefgh\n"
     "abcdefghijklmnopqrZ\nabcdefghi\nabcdefghijklmnopq\n\n\n",
     enter + prompts(3) + sorted +
         " 1: abcdefghijklmnopqrstuvwxyz\n 2: abcdefghijklmnopqrstuvwxyz\n" + enter + prompts(6) +
         sorted +
         " 1: abcdefgh\n 2: abcdefghi\n 3: abcdefghij\n 4: abcdefghijklmnopq\n"
         " 5: abcdefghijklmnopqrZ\n" +
         enter + " 1: "},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DialogueCase.
void PrintTo(const DialogueCase& c, std::ostream* os) {
    *os << c.name;
}

class StrsortDialogue : public testing::TestWithParam<DialogueCase> {};

TEST_P(StrsortDialogue, OutputByteForByte) {
    // Each case is a process of its own, so what one cycle leaves for the next shows only within a
    // single input.
    const auto result = program_runner::run({STRSORT_PATH}, GetParam().input);
    // These checks do not stop the test, so a wrong output is reported together with the status
    // and the error text.
    EXPECT_EQ(result.out, program_runner::with_line_ends(GetParam().output));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, StrsortDialogue, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

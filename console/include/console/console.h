#pragma once

#include "console/limits.h"
#include "console/line_reader.h"

#include <cstdint>
#include <span>
#include <string_view>

// The console of the sorting dialogues: lines from standard input by the text-mode rules, text to
// standard output in large blocks. Everything written so far goes out before the program waits
// for input that is not already at hand, so a prompt is visible on a terminal and reaches a
// program at the other end of a pipe before it must answer.
namespace console {

// Makes a closed pipe on standard output a failed write rather than the end of the program.
void start();

// Writes the prompt for an entry, its number as "%2d: ", and reads the next line of standard
// input into line; false at end of input before any character. A closed or unreadable standard
// input is end of input.
bool read_entry(int number, char (&line)[LINE_SIZE]);

// The entries of a whole cycle where they stand in the input, when all of them are already at
// hand and plain (LineReader::take_plain_lines): it writes the prompts that reading them with
// read_entry would have written, the one for the empty entry that ends a cycle of fewer than
// MAX_ENTRIES included, and returns the number of entries, 0 when the first is empty. Otherwise
// it takes and writes nothing and returns -1, and the cycle is read with read_entry. The texts
// stay valid until the next read, and LINE_SIZE bytes from the start of each may be read.
int take_plain_cycle(std::span<PlainLine, MAX_ENTRIES> entries);

// text followed by a line end; a line feed in text is a line end too. Line ends are
// platform.h's line_end.
void write_line(std::string_view text);
// The lines of a cycle's list, one for each entry in the order given: its number from 1 on as a
// prompt has it, then the entry's text or value in decimal, then a line end. At most MAX_ENTRIES;
// LINE_SIZE bytes from the start of each text may be read.
void write_list(std::span<const PlainLine> entries);
void write_list(std::span<const std::int16_t> values);

// Writes out what is still held; the program calls it before it ends.
void finish();

} // namespace console

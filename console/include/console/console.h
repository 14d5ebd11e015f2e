#pragma once

#include "console/limits.h"

#include <string_view>

// The console of the sorting dialogues: lines from standard input by the text-mode rules, text to
// standard output in large blocks. Everything written so far goes out before the program waits
// for input that is not already at hand, so a prompt is visible on a terminal and reaches a
// program at the other end of a pipe before it must answer.
namespace console {

// Makes a closed pipe on standard output a failed write rather than the end of the program.
void start();

// Reads the next line of standard input into line; false at end of input before any character.
// A closed or unreadable standard input is end of input.
bool read_line(char (&line)[LINE_SIZE]);

void write(std::string_view text);
// text followed by a line end
void write_line(std::string_view text);
void write_decimal(int value, int width);
// The number of an entry as prompts and list lines begin: "%2d: ".
void write_entry_number(int number);
// A line of a list: the entry's number as above, then the entry as read_line stored it, then a
// line end.
void write_list_line(int number, const char (&entry)[LINE_SIZE]);

// Writes out what is still held; the program calls it before it ends.
void finish();

} // namespace console

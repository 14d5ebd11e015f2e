// What ended the program against its will. The window manager notes it and ends the message
// loop; the program takes its windows down as usual, and the start-up code that called its
// main tells the user once everything is gone.
#pragma once

#include <string>

namespace pm::win {

// `line` is the whole report, without the program's name ("lost the display: ...").
// The first failure counts; later ones follow from it.
void note_failure(std::string line);
// Empty while nothing failed; outlives WinTerminate.
const std::string& failure();
// Forgets the failure (for tests that run the program more than once).
void clear_failure();

} // namespace pm::win

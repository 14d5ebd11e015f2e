// The process's entry, as a PM program's C runtime start-up code is: it calls the program's
// main (compiled as pm_program_main) and, once the program has taken its windows down, turns
// a failure the platform noted on the way into one line on standard error and status 1.
#include <cerrno>
#include <cstdio>

#include "pmwin/failure.h"

int pm_program_main();

int main() {
    const int status = pm_program_main();
    const std::string& failure = pm::win::failure();
    if (failure.empty())
        return status;
    // One write, and no printf: its formatting is the largest part of the C library that the
    // browser build would otherwise send each visitor.
    const std::string line = std::string(program_invocation_short_name) + ": " + failure + "\n";
    std::fputs(line.c_str(), stderr);
    return 1;
}

// The process's entry, as a PM program's C runtime start-up code is: it calls the program's
// main (compiled as pm_program_main) and, once the program has taken its windows down, turns
// a failure the platform noted on the way into one line on standard error and status 1.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pmwin/failure.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

int pm_program_main();

namespace {

// The name the program was started by, without its folder (nor, on Windows, its ".exe").
std::string program_name() {
#ifdef _WIN32
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = length > 0 && length < MAX_PATH ? path : "twirly";
    name.erase(0, name.find_last_of("\\/") + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.erase(name.size() - 4);
    return name;
#else
    return program_invocation_short_name;
#endif
}

} // namespace

int main() {
    const int status = pm_program_main();
    const std::string& failure = pm::win::failure();
    if (failure.empty())
        return status;
    // One write, and no printf: its formatting is the largest part of the C library that the
    // browser build would otherwise send each visitor.
    const std::string line = program_name() + ": " + failure + "\n";
    std::fputs(line.c_str(), stderr);
    return 1;
}

// A program started to be measured from outside: the time of its exec, its figures from /proc
// while it runs, and its end.
#pragma once

#include <sys/types.h>

#include <functional>
#include <istream>

namespace bench {

long long monotonic_us();
long long realtime_us();

struct MeasuredProgram {
    pid_t pid = -1;
    // Taken in the child just before its exec, on both clocks.
    long long exec_monotonic_us = 0;
    long long exec_realtime_us = 0;
};

// Starts argv[0] with its arguments; `prepare` runs in the child before the exec (redirections,
// environment). The pid is -1 when the program could not be started.
MeasuredProgram start_program(char** argv, const std::function<void()>& prepare = {});

// True once the program has ended (it is then reaped).
bool has_ended(const MeasuredProgram& program);

struct RunningFigures {
    long peak_rss_kb = -1; // the kernel's high-water mark of the resident set since the exec
    int threads = -1;
    int shared_objects = -1; // distinct shared objects mapped, the dynamic loader included
};

// What /proc says of a program that still runs.
RunningFigures running_figures(pid_t pid);

// The distinct shared objects in a /proc/PID/maps listing.
int count_shared_objects(std::istream& maps);

// Ends the program with SIGTERM, with SIGKILL after 2 s, and reaps it; `while_waiting` runs
// every few milliseconds meanwhile (to drain its output, for one).
void end_program(const MeasuredProgram& program, const std::function<void()>& while_waiting = {});

} // namespace bench

/*
 * Runs a child program and observes it from the parent. A pipe carries the child's two clock
 * readings back across the fork, and these become the start times in the returned record. Its pid
 * then drives the later steps: polling for the end, reading figures from /proc while the process
 * exists, and finally signalling and reaping it.
 */
#include "measured_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace bench {

namespace {

long long clock_us(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

long status_field(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matching the colon too keeps a longer field name from passing. For "VmHWM: 5120 kB",
        // stol skips the blanks, stops at the unit and gives 5120.
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

} // namespace

long long monotonic_us() {
    return clock_us(CLOCK_MONOTONIC);
}

long long realtime_us() {
    return clock_us(CLOCK_REALTIME);
}

MeasuredProgram start_program(char** argv, const std::function<void()>& prepare) {
    int stamps[2];
    MeasuredProgram program;
    if (pipe(stamps) != 0)
        return program;
    const pid_t pid = fork();
    if (pid == 0) {
        close(stamps[0]);
        if (prepare)
            prepare();
        // Read after prepare, so that its cost stays out of the measured start-up.
        const long long exec_us[2] = {monotonic_us(), realtime_us()};
        if (write(stamps[1], exec_us, sizeof exec_us) != sizeof exec_us)
            _exit(127);
        close(stamps[1]);
        execvp(argv[0], argv);
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    // With the parent's write end closed, the read below meets end of file if the child exits
    // without stamping, instead of blocking.
    close(stamps[1]);
    long long exec_us[2] = {};
    const bool stamped = pid > 0 && read(stamps[0], exec_us, sizeof exec_us) == sizeof exec_us;
    close(stamps[0]);
    if (!stamped) {
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        return program;
    }
    program.pid = pid;
    program.exec_monotonic_us = exec_us[0];
    program.exec_realtime_us = exec_us[1];
    return program;
}

bool has_ended(const MeasuredProgram& program) {
    int status = 0;
    // After a true result the child is gone, so a second call gets -1 from waitpid and returns
    // false.
    return waitpid(program.pid, &status, WNOHANG) == program.pid;
}

RunningFigures running_figures(pid_t pid) {
    RunningFigures figures;
    figures.peak_rss_kb = status_field(pid, "VmHWM");
    figures.threads = static_cast<int>(status_field(pid, "Threads"));
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    if (maps)
        figures.shared_objects = count_shared_objects(maps);
    return figures;
}

int count_shared_objects(std::istream& maps) {
    // The path is the sixth field; a library is mapped in several parts, each on a line.
    static const std::regex shared_object(R"(\.so(\.[0-9]+)*$)");
    std::set<std::string> paths;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string address, permissions, offset, device, inode, path;
        // Skipping the padding lets getline take the whole path, spaces included; an anonymous
        // mapping leaves it empty and does not match.
        fields >> address >> permissions >> offset >> device >> inode >> std::ws;
        std::getline(fields, path);
        if (std::regex_search(path, shared_object))
            paths.insert(path);
    }
    return static_cast<int>(paths.size());
}

void end_program(const MeasuredProgram& program, const std::function<void()>& while_waiting) {
    kill(program.pid, SIGTERM);
    const long long kill_at = monotonic_us() + 2000000;
    bool killed = false;
    int status = 0;
    // Zero means still running; the pid or an error ends the loop.
    while (waitpid(program.pid, &status, WNOHANG) == 0) {
        if (!killed && monotonic_us() > kill_at) {
            kill(program.pid, SIGKILL);
            killed = true;
        }
        if (while_waiting)
            while_waiting();
        usleep(5000);
    }
}

} // namespace bench

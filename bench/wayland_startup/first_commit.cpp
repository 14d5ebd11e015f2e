// first_commit SETTLE COMMAND [ARGS...]: runs COMMAND on the Wayland display and times its
// start-up by its own first commit of a picture to a window, so that the program measured needs
// no hook of its own: COMMAND runs with WAYLAND_DEBUG=client, and libwayland writes every
// request with its time to standard error, which comes here. SETTLE seconds after that commit
// the program's figures are read from /proc and it is ended with SIGTERM (SIGKILL after 2 s).
// Writes
//
//   first-commit <microseconds from the exec of COMMAND>
//   peak-rss-kb <the program's peak resident memory since its exec>
//   threads <its threads>
//   shared-objects <the shared objects it has mapped, the dynamic loader included>
//
// and exits 1, with the reason and what else the program wrote on standard error, when no
// commit comes within 10 s.
#include "measured_program.h"
#include "wayland_debug_log.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The program's standard error, line by line, as it comes.
class ErrorOutput {
  public:
    explicit ErrorOutput(int fd) : m_fd(fd) {}
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;
    ~ErrorOutput() { close(m_fd); }

    // Waits up to `timeout_ms` for more; calls `line` on each whole line. False at the end.
    template <typename Line> bool read(int timeout_ms, Line&& line) {
        pollfd output{m_fd, POLLIN, 0};
        if (poll(&output, 1, timeout_ms) <= 0)
            return true;
        char chunk[4096];
        const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        m_pending.append(chunk, static_cast<std::size_t>(got));
        std::size_t start = 0;
        for (std::size_t end; (end = m_pending.find('\n', start)) != std::string::npos;
             start = end + 1)
            line(std::string_view(m_pending).substr(start, end - start));
        m_pending.erase(0, start);
        return true;
    }

  private:
    int m_fd;
    std::string m_pending;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_commit SETTLE COMMAND [ARGS...]\n");
        return 2;
    }
    const double settle = std::atof(argv[1]);
    int error_pipe[2];
    if (pipe2(error_pipe, O_CLOEXEC) != 0) {
        std::perror("first_commit: pipe");
        return 2;
    }
    const bench::MeasuredProgram program = bench::start_program(argv + 2, [&] {
        dup2(error_pipe[1], STDERR_FILENO);
        setenv("WAYLAND_DEBUG", "client", 1);
    });
    close(error_pipe[1]);
    if (program.pid < 0) {
        std::fprintf(stderr, "first_commit: cannot start %s\n", argv[2]);
        return 2;
    }
    ErrorOutput output(error_pipe[0]);
    bench::FirstCommitFinder finder;
    std::string other_output;
    long long commit_us = -1;
    long long received_us = 0;
    const auto take = [&](std::string_view line) {
        if (commit_us >= 0)
            return;
        if (const auto stamp = finder.read(line)) {
            // The stamps are wall-clock microseconds modulo 2^32; so is the difference.
            const auto exec_stamp = static_cast<std::uint32_t>(program.exec_realtime_us);
            commit_us = static_cast<std::uint32_t>(*stamp - exec_stamp);
            received_us = bench::monotonic_us() - program.exec_monotonic_us;
        } else if (line.empty() || line.front() != '[') {
            other_output.append(line).append("\n");
        }
    };
    // The program goes on writing its log, and must not wait on a full pipe.
    const auto drain = [&] { output.read(0, [](std::string_view) {}); };
    const long long deadline = bench::monotonic_us() + 10000000;
    bool open = true;
    while (open && commit_us < 0 && bench::monotonic_us() < deadline)
        open = output.read(10, take);
    if (commit_us < 0) {
        std::fprintf(stderr, "first_commit: %s %s\n%s", argv[2],
                     open ? "made no commit within 10 s" : "closed its output before a commit",
                     other_output.c_str());
        bench::end_program(program, drain);
        return 1;
    }
    // Both clocks run alike unless the wall clock was set meanwhile; the commit cannot have
    // come later than it was read here.
    if (commit_us > received_us) {
        std::fprintf(stderr, "first_commit: the wall clock moved during the start of %s\n",
                     argv[2]);
        bench::end_program(program, drain);
        return 2;
    }
    const long long settled = bench::monotonic_us() + static_cast<long long>(settle * 1e6);
    while (bench::monotonic_us() < settled && output.read(10, [](std::string_view) {})) {
    }
    const bench::RunningFigures figures = bench::running_figures(program.pid);
    bench::end_program(program, drain);
    std::printf("first-commit %lld\npeak-rss-kb %ld\nthreads %d\nshared-objects %d\n", commit_us,
                figures.peak_rss_kb, figures.threads, figures.shared_objects);
    return 0;
}

/*
 * Runs a program as a child process and gathers what it writes and how it ends, either in one go
 * or step by step. run hands over the whole input as a file and collects both output streams until
 * they close. A Dialogue keeps the child alive behind pipes or a pseudo-terminal, so that a caller
 * can alternate expect and send; the output gathers in one transcript, in which a mark moves past
 * each match. finish comes last: it ends the input, collects the rest and reaps the child.
 */
#include "program_runner.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace program_runner {

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
}

std::string temporary_input(std::string_view input) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir ? dir : "/tmp") + "/program_input_XXXXXX";
    // mkstemp replaces the X characters in place, so path then holds the name of the file it made,
    // which the caller must unlink.
    const int fd = mkstemp(path.data());
    require(fd >= 0, "mkstemp");
    require(write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size()), "write");
    close(fd);
    return path;
}

// Only borrows the strings of argv, which must start with the program's path, since execv does no
// PATH search. It returns only on failure; _exit then leaves without running the exit handlers
// copied from the parent, and the caller sees status 127.
[[noreturn]] void exec(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

int exit_status(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal becomes 128 plus its number, as shells report it: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads both descriptors to their end, whichever has data first, so that neither pipe fills.
void drain(int out_fd, std::string* out, int err_fd, std::string* err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {out, err};
    // A descriptor of -1 counts as already ended, and poll skips negative entries.
    int open_count = (out_fd >= 0) + (err_fd >= 0);
    char chunk[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            require(errno == EINTR, "poll");
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            // Any event counts, not just POLLIN: a hang-up without data must reach read too, whose
            // 0 closes the descriptor, or the loop would spin.
            if (fds[k].fd >= 0 && fds[k].revents != 0) {
                const ssize_t n = read(fds[k].fd, chunk, sizeof chunk);
                if (n > 0) {
                    sinks[k]->append(chunk, static_cast<std::size_t>(n));
                } else {
                    close(fds[k].fd);
                    fds[k].fd = -1;
                    --open_count;
                }
            }
        }
    }
}

} // namespace

std::string with_line_ends(std::string_view text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n') {
            converted += line_end;
        } else {
            converted += c;
        }
    }
    return converted;
}

Result run(const std::vector<std::string>& argv, std::string_view input, Output output,
           Input how_input) {
    const std::string input_path = temporary_input(input);
    int out_pipe[2] = {-1, -1};
    int err_pipe[2];
    require(pipe(err_pipe) == 0, "pipe");
    if (output == Output::pipe || output == Output::closed_pipe) {
        require(pipe(out_pipe) == 0, "pipe");
    }
    // With the read end closed before the fork, neither process holds a reader, so the child's
    // first write already meets a broken pipe.
    if (output == Output::closed_pipe) {
        close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    const int pid = fork();
    require(pid >= 0, "fork");
    if (pid == 0) {
        // An ignored signal stays ignored across exec, so the default is restored whatever the
        // calling process had set.
        signal(SIGPIPE, SIG_DFL);
        if (how_input == Input::closed) {
            close(0);
        } else {
            // The write-only case opens /dev/null for writing alone, so that descriptor 0 exists
            // but each read from it fails.
            const int fd = open(how_input == Input::file ? input_path.c_str() : "/dev/null",
                                how_input == Input::file ? O_RDONLY : O_WRONLY);
            dup2(fd, 0);
            close(fd);
        }
        switch (output) {
        case Output::pipe:
        case Output::closed_pipe:
            dup2(out_pipe[1], 1);
            break;
        case Output::closed:
            close(1);
            break;
        case Output::full_device: {
            // Each write to /dev/full fails with ENOSPC.
            const int fd = open("/dev/full", O_WRONLY);
            dup2(fd, 1);
            close(fd);
            break;
        }
        }
        dup2(err_pipe[1], 2);
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            if (fd > 2) {
                close(fd);
            }
        }
        exec(argv);
    }
    // The parent's copies of the write ends must go before drain, which would otherwise never see
    // the end of either pipe.
    close(err_pipe[1]);
    if (out_pipe[1] >= 0) {
        close(out_pipe[1]);
    }
    Result result;
    drain(out_pipe[0], &result.out, err_pipe[0], &result.err);
    result.status = exit_status(pid);
    unlink(input_path.c_str());
    return result;
}

Dialogue::Dialogue(const std::string& program, Link link) : m_link(link) {
    int err_pipe[2];
    require(pipe(err_pipe) == 0, "pipe");
    int child_in = -1;
    int child_out = -1;
    std::string terminal_name;
    if (link == Link::terminal || link == Link::raw_terminal) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        require(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0, "posix_openpt");
        if (link == Link::raw_terminal) {
            termios mode;
            require(tcgetattr(master, &mode) == 0, "tcgetattr");
            cfmakeraw(&mode);
            require(tcsetattr(master, TCSANOW, &mode) == 0, "tcsetattr");
        }
        terminal_name = ptsname(master);
        m_input = master;
        // A second descriptor for the same master lets input and output be closed separately, as
        // with pipes.
        m_output = dup(master);
    } else {
        int in_pipe[2];
        int out_pipe[2];
        require(pipe(in_pipe) == 0 && pipe(out_pipe) == 0, "pipe");
        child_in = in_pipe[0];
        m_input = in_pipe[1];
        m_output = out_pipe[0];
        child_out = out_pipe[1];
    }
    m_error = err_pipe[0];
    m_pid = fork();
    require(m_pid >= 0, "fork");
    if (m_pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (link != Link::pipes) {
            // A new session has no controlling terminal, so the slave opened next can become it.
            setsid();
            const int slave = open(terminal_name.c_str(), O_RDWR);
            child_in = slave;
            child_out = slave;
        }
        dup2(child_in, 0);
        dup2(child_out, 1);
        dup2(err_pipe[1], 2);
        // Closes the inherited pipe and master ends; a child holding the write end of its own
        // input would never see that input end.
        for (int fd = 3; fd < 256; ++fd) {
            close(fd);
        }
        exec({program});
    }
    close(err_pipe[1]);
    if (link == Link::pipes) {
        close(child_in);
        close(child_out);
    }
}

Dialogue::~Dialogue() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        exit_status(m_pid);
    }
    for (int fd : {m_input, m_output, m_error}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool Dialogue::read_some(int timeout_ms) {
    pollfd ready{m_output, POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t n = read(m_output, chunk, sizeof chunk);
    if (n <= 0) {
        return false;
    }
    m_transcript.append(chunk, static_cast<std::size_t>(n));
    return true;
}

bool Dialogue::expect(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The search restarts at the mark, not at the newest chunk, so a text split between two
        // reads is found, and expecting " 1: " twice needs two occurrences.
        const std::size_t found = m_transcript.find(text, m_consumed);
        if (found != std::string::npos) {
            m_consumed = found + text.size();
            return true;
        }
        // Recomputed on each round, so output that trickles in cannot extend the total wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) {
            return false;
        }
    }
}

void Dialogue::send(std::string_view text) {
    require(write(m_input, text.data(), text.size()) == static_cast<ssize_t>(text.size()), "write");
}

Result Dialogue::finish() {
    // The end of its input ends a program that still waits for an entry: a closed pipe, or the
    // end-of-file character at the start of a terminal line.
    if (m_link == Link::pipes) {
        close(m_input);
        m_input = -1;
    } else {
        [[maybe_unused]] const ssize_t ignored = write(m_input, "\x04", 1);
    }
    // A terminal reports EIO once the program has gone; a pipe reports its end.
    while (read_some(10000)) {
    }
    Result result;
    int status = 0;
    for (int waited = 0; waitpid(m_pid, &status, WNOHANG) == 0; ++waited) {
        // After 1000 waits of 10 ms, about ten seconds, a child that has not exited is killed and
        // reports 137.
        if (waited == 1000) {
            kill(m_pid, SIGKILL);
        }
        usleep(10000);
    }
    // Keeps the destructor from killing and awaiting a process already reaped.
    m_pid = -1;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::string ignored;
    drain(m_error, &result.err, -1, &ignored);
    // drain has closed this descriptor, so the destructor must not close it again.
    m_error = -1;
    result.out = m_transcript;
    return result;
}

} // namespace program_runner

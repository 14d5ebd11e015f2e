// first_frame SETTLE COMMAND [ARGS...]: runs COMMAND on the X display and times its start-up
// from the X server's side, so that the program measured needs no hook of its own. The first
// frame is the first drawing the server reports (DAMAGE extension) into a mapped top-level
// window. SETTLE seconds later the program is ended with SIGTERM (SIGKILL after 2 s). Writes
//
//   first-frame <microseconds from the exec of COMMAND>
//   peak-rss-kb <the program's peak resident memory>
//
// and exits 1, with the reason on standard error, when no frame comes within 10 s.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

namespace {

// A window may go before its watch is set up; that is no fault of the measurement.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

long long now_us() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

// Starts the program; its exec time, on the same clock, comes through `clock_pipe`.
pid_t start(char** argv, int clock_pipe[2]) {
    const pid_t pid = fork();
    if (pid == 0) {
        close(clock_pipe[0]);
        const long long exec_us = now_us();
        if (write(clock_pipe[1], &exec_us, sizeof exec_us) != sizeof exec_us)
            _exit(127);
        close(clock_pipe[1]);
        execvp(argv[0], argv);
        std::fprintf(stderr, "first_frame: %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    close(clock_pipe[1]);
    return pid;
}

// The program's peak memory once it has ended, told to or not.
long end(pid_t pid, double settle) {
    usleep(static_cast<useconds_t>(settle * 1e6));
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    for (int i = 0; i < 200; ++i) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid)
            return usage.ru_maxrss;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_frame SETTLE COMMAND [ARGS...]\n");
        return 2;
    }
    const double settle = std::atof(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame: cannot open the display\n");
        return 2;
    }
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignore_error);
    const Window root = DefaultRootWindow(display);
    // Creations and mappings of top-level windows, all of them reported before the program
    // can draw: it has to create and map a window first.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    int clock_pipe[2];
    if (pipe(clock_pipe) != 0) {
        std::perror("first_frame: pipe");
        return 2;
    }
    const pid_t program = start(argv + 2, clock_pipe);
    long long exec_us = 0;
    if (program < 0 || read(clock_pipe[0], &exec_us, sizeof exec_us) != sizeof exec_us) {
        std::fprintf(stderr, "first_frame: cannot start %s\n", argv[2]);
        return 2;
    }
    close(clock_pipe[0]);

    std::set<Window> mapped;
    long long frame_us = -1;
    const long long deadline = now_us() + 10000000;
    while (frame_us < 0 && now_us() < deadline) {
        if (XPending(display) == 0) {
            int status = 0;
            if (waitpid(program, &status, WNOHANG) == program) {
                std::fprintf(stderr, "first_frame: %s ended before its first frame\n", argv[2]);
                return 1;
            }
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 10);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && event.xmap.event == root) {
            mapped.insert(event.xmap.window);
        } else if (event.type == UnmapNotify && event.xunmap.event == root) {
            mapped.erase(event.xunmap.window);
        } else if (event.type == damage_event + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (mapped.count(damage.drawable) != 0)
                frame_us = now_us();
            else
                XDamageSubtract(display, damage.damage, None, None);
        }
    }
    if (frame_us < 0) {
        std::fprintf(stderr, "first_frame: no frame from %s within 10 s\n", argv[2]);
        end(program, 0);
        return 1;
    }
    const long peak_kb = end(program, settle);
    std::printf("first-frame %lld\npeak-rss-kb %ld\n", frame_us - exec_us, peak_kb);
    XCloseDisplay(display);
    return 0;
}

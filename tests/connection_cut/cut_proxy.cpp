// A display connection passed through, and cut at an exact byte: the display as seen by a
// client whose server goes away at a given point of the conversation, every time at the same
// point. It serves a client on a local socket, hands everything (descriptors sent with the
// bytes too) to the server's socket and back, and after the limit of a direction has passed
// closes both ends at once.
//
//   connection_cut_proxy (--x11 | --listen PATH) --to PATH [--up N] [--down N]
//
// --x11 listens as a free X display of its own; --listen on a socket at PATH (a Wayland
// client's WAYLAND_DISPLAY). --up N cuts after the client's first N bytes, --down N after
// the server's first N, of the client's first connection (a second one passes untouched and
// goes with the first). It prints "ready :DISPLAY" or "ready PATH" once it listens;
// "opened up U down D" once the connection's opening has passed whole (see opening.h: the
// client's U bytes of its request and the server's D of its answer); then one of "cut up N" /
// "cut down N" (the limit reached), "closed up U down D" (an end closed first, with the bytes
// each way), and on SIGUSR1 "count up U down D" (what passed so far).
// It ends with the client's first connection, or on SIGTERM or SIGINT.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "opening.h"

namespace {

using connection_cut::Opening;
using connection_cut::Protocol;

constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t max_descriptors = 28; // as libwayland sends at most per message

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f = -1) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "connection_cut_proxy: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

sockaddr_un address_of(std::string_view path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        die(std::string(path));
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    return address;
}

// A path's terminating zero, or an abstract name's leading one, is part of the address.
socklen_t length_of(std::string_view path) {
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

// Binds and listens; false when the address is taken.
bool listen_at(int fd, std::string_view path, bool abstract) {
    const sockaddr_un address = address_of(path, abstract);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length_of(path)) != 0) {
        if (errno == EADDRINUSE)
            return false;
        die("bind " + std::string(path));
    }
    if (listen(fd, 1) != 0)
        die("listen");
    return true;
}

// An X display number nobody has: its lock file made by us and its (abstract) socket bound.
// Returns the lock file's path for removal.
std::string listen_as_x_display(int fd, int& display) {
    for (display = 300; display < 1000; ++display) {
        const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
        const int lock_fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (lock_fd < 0)
            continue;
        const std::string pid = std::to_string(getpid());
        char text[12];
        std::snprintf(text, sizeof text, "%10s\n", pid.c_str());
        if (write(lock_fd, text, 11) != 11)
            die("write " + lock);
        close(lock_fd);
        if (access(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), F_OK) != 0 &&
            listen_at(fd, "/tmp/.X11-unix/X" + std::to_string(display), true))
            return lock;
        unlink(lock.c_str());
    }
    errno = EADDRINUSE;
    die("no free X display number");
}

int connect_to(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = address_of(path, false);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), length_of(path)) != 0)
        die("connect " + path);
    return fd;
}

struct Direction {
    const char* name;
    int from;
    int to;
    std::uint64_t limit;
    std::uint64_t passed = 0;
    // The first connection's opening, told what passes.
    Opening* opening = nullptr;
    bool from_client = false;
};

enum class Outcome { more, closed, cut };

// Moves what `from` has to `to`, descriptors with it, up to the direction's limit.
Outcome forward(Direction& d) {
    std::array<char, 4096> bytes;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * max_descriptors)> control;
    iovec in{bytes.data(), bytes.size()};
    msghdr message{};
    message.msg_iov = &in;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    const ssize_t n = recvmsg(d.from, &message, MSG_CMSG_CLOEXEC);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return Outcome::more;
    if (n <= 0)
        return Outcome::closed;
    std::vector<Descriptor> received;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            received.emplace_back(fd);
        }
    }
    const std::uint64_t room = d.limit - d.passed;
    const std::size_t length = static_cast<std::uint64_t>(n) > room ? room : n;

    iovec out{bytes.data(), length};
    msghdr sent{};
    sent.msg_iov = &out;
    sent.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * max_descriptors)> passing;
    if (!received.empty() && length > 0) {
        sent.msg_control = passing.data();
        sent.msg_controllen = CMSG_SPACE(sizeof(int) * received.size());
        cmsghdr* c = CMSG_FIRSTHDR(&sent);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * received.size());
        for (std::size_t i = 0; i < received.size(); ++i)
            std::memcpy(CMSG_DATA(c) + i * sizeof(int), &received[i].fd, sizeof(int));
    }
    std::size_t done = 0;
    while (done < length) {
        out.iov_base = bytes.data() + done;
        out.iov_len = length - done;
        const ssize_t w = sendmsg(d.to, &sent, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return Outcome::closed;
        done += w;
        sent.msg_control = nullptr;
        sent.msg_controllen = 0;
    }
    d.passed += length;
    if (d.opening) {
        const std::string_view passed(bytes.data(), length);
        d.from_client ? d.opening->passed_up(passed) : d.opening->passed_down(passed);
    }
    return d.passed >= d.limit ? Outcome::cut : Outcome::more;
}

std::uint64_t count_of(const char* text) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (!end || *end) {
        std::fprintf(stderr, "connection_cut_proxy: not a count: %s\n", text);
        std::exit(2);
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    bool x11 = false;
    std::string listen_path, server_path;
    std::uint64_t up = unlimited, down = unlimited;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--x11")
            x11 = true;
        else if (arg == "--listen" && has_value)
            listen_path = argv[++i];
        else if (arg == "--to" && has_value)
            server_path = argv[++i];
        else if (arg == "--up" && has_value)
            up = count_of(argv[++i]);
        else if (arg == "--down" && has_value)
            down = count_of(argv[++i]);
        else
            server_path.clear(), i = argc;
    }
    if (server_path.empty() || x11 == !listen_path.empty()) {
        std::fprintf(stderr, "usage: connection_cut_proxy (--x11 | --listen PATH) --to PATH "
                             "[--up N] [--down N]\n");
        return 2;
    }

    sigset_t signals;
    sigemptyset(&signals);
    for (const int s : {SIGUSR1, SIGTERM, SIGINT})
        sigaddset(&signals, s);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const Descriptor signal_fd(signalfd(-1, &signals, SFD_CLOEXEC));

    const Descriptor listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.fd < 0)
        die("socket");
    std::string lock;
    if (x11) {
        int display = 0;
        lock = listen_as_x_display(listener.fd, display);
        say("ready :" + std::to_string(display));
    } else {
        unlink(listen_path.c_str());
        if (!listen_at(listener.fd, listen_path, false))
            die("listen " + listen_path);
        say("ready " + listen_path);
    }

    // The first connection is the one counted and cut; any later one (a library's second
    // connection) passes untouched and goes when the first does.
    struct Link {
        Descriptor client, server;
        Direction directions[2];
    };
    std::vector<Link> links;
    Opening opening(x11 ? Protocol::x11 : Protocol::wayland);
    bool opened = false;
    // Said before the cut that follows it in the same bytes.
    const auto say_if_opened = [&] {
        const Direction* d = links.empty() ? nullptr : links.front().directions;
        if (opened || !d || !opening.answer_end() || d[1].passed < *opening.answer_end())
            return;
        opened = true;
        say("opened up " + std::to_string(*opening.request_end()) + " down " +
            std::to_string(*opening.answer_end()));
    };
    const auto counts = [&] {
        const Direction* d = links.empty() ? nullptr : links.front().directions;
        return "up " + std::to_string(d ? d[0].passed : 0) + " down " +
               std::to_string(d ? d[1].passed : 0);
    };
    bool running = true;
    while (running) {
        std::vector<pollfd> fds{{signal_fd.fd, POLLIN, 0}, {listener.fd, POLLIN, 0}};
        for (const Link& link : links)
            fds.insert(fds.end(), {{link.client.fd, POLLIN, 0}, {link.server.fd, POLLIN, 0}});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            die("poll");
        }
        if (fds[0].revents) {
            signalfd_siginfo info{};
            if (read(signal_fd.fd, &info, sizeof info) == sizeof info) {
                if (info.ssi_signo != SIGUSR1)
                    break;
                say("count " + counts());
            }
        }
        for (std::size_t l = 0; l < links.size() && running; ++l) {
            for (std::size_t i = 0; i < 2 && running; ++i) {
                if (!fds[2 + 2 * l + i].revents)
                    continue;
                Direction& d = links[l].directions[i];
                const Outcome outcome = forward(d);
                say_if_opened();
                switch (outcome) {
                case Outcome::more:
                    break;
                case Outcome::cut:
                    say(std::string("cut ") + d.name + " " + std::to_string(d.passed));
                    running = false;
                    break;
                case Outcome::closed:
                    if (l == 0) {
                        say("closed " + counts());
                        running = false;
                    } else {
                        links[l].client = Descriptor();
                        links[l].server = Descriptor();
                    }
                    break;
                }
            }
        }
        std::erase_if(links, [](const Link& link) { return link.client.fd < 0; });
        if (running && fds[1].revents) {
            Descriptor client(accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
            if (client.fd < 0)
                die("accept");
            Descriptor server(connect_to(server_path));
            const bool first = links.empty();
            const int c = client.fd, v = server.fd;
            Opening* counted = first ? &opening : nullptr;
            links.push_back({std::move(client),
                             std::move(server),
                             {{"up", c, v, first ? up : unlimited, 0, counted, true},
                              {"down", v, c, first ? down : unlimited, 0, counted, false}}});
            // A limit of nothing cuts before a byte passes.
            for (const Direction& d : links.back().directions)
                if (d.limit == 0) {
                    say(std::string("cut ") + d.name + " 0");
                    running = false;
                }
        }
    }
    if (!lock.empty())
        unlink(lock.c_str());
    return 0;
}

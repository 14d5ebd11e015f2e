// The other sources of a driver's wait: which descriptors it polls, how long it waits for
// their timers, and which callbacks run after the poll.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "driver/watches.h"

using pm::driver::Watches;
using namespace std::chrono_literals;

namespace {

// The tests never read from the pipe, so once a byte is written the read end stays ready for every
// later poll.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    int read_end() const { return fds[0]; }
    void write_byte() const { EXPECT_EQ(write(fds[1], "x", 1), 1); }
};

// One wait as a driver makes it: its own descriptor first, then the watches'.
bool wait_once(Watches& w, int timeout_ms, Watches::Clock::time_point now, int* waited = nullptr) {
    // The driver's own slot holds descriptor -1, which poll skips with revents 0, so only the
    // watches can make an entry ready.
    std::vector<pollfd> fds = {{-1, 0, 0}};
    const int wait = w.prepare(fds, timeout_ms, now);
    if (waited)
        *waited = wait;
    // The poll itself uses timeout 0, so the tests never sleep; the wait that prepare computed is
    // only reported through `waited`.
    if (poll(fds.data(), fds.size(), 0) < 0)
        return false;
    // The offset 1 skips the driver's slot, because dispatch expects its pointer at the first
    // entry prepare appended.
    return w.dispatch(fds.data() + 1, now);
}

TEST(Watches, AReadyDescriptorRunsItsCallbackAndAQuietOrSilencedOneDoesNot) {
    Watches w;
    Pipe quiet, ready, silenced;
    std::vector<std::string> ran;
    w.add(quiet.read_end(), POLLIN, [&](short) { ran.push_back("quiet"); });
    w.add(ready.read_end(), POLLIN, [&](short revents) {
        ran.push_back(revents & POLLIN ? "ready" : "ready without POLLIN");
    });
    const int off = w.add(silenced.read_end(), POLLIN, [&](short) { ran.push_back("silenced"); });
    w.set_events(off, 0);
    ready.write_byte();
    silenced.write_byte();
    EXPECT_TRUE(wait_once(w, -1, Watches::Clock::now()));
    EXPECT_EQ(ran, (std::vector<std::string>{"ready"}));
    ran.clear();
    w.set_events(off, POLLIN);
    EXPECT_TRUE(wait_once(w, -1, Watches::Clock::now()));
    // "ready" runs again because its byte is still unread, and it comes before "silenced" because
    // callbacks follow the order of ids.
    EXPECT_EQ(ran, (std::vector<std::string>{"ready", "silenced"}));
}

TEST(Watches, AWatchRemovedByAnEarlierCallbackIsNotCalled) {
    Watches w;
    Pipe a, b;
    int second = 0, calls = 0;
    // Both pipes are ready in the same poll, and this watch has the lower id, so it runs first.
    // `second` is captured by reference because its id is only known after the next add.
    w.add(a.read_end(), POLLIN, [&](short) {
        ++calls;
        w.remove(second);
    });
    second = w.add(b.read_end(), POLLIN, [&](short) { ++calls; });
    a.write_byte();
    b.write_byte();
    EXPECT_TRUE(wait_once(w, -1, Watches::Clock::now()));
    EXPECT_EQ(calls, 1);
}

TEST(Watches, TheWaitEndsAtTheNextEnabledTimerWhichThenRunsAndStartsAgain) {
    Watches w;
    int fast = 0, slow = 0, off = 0;
    const auto start = Watches::Clock::now();
    w.add_timer(
        100ms, true, [&] { ++fast; }, start);
    w.add_timer(
        250ms, true, [&] { ++slow; }, start);
    w.add_timer(
        10ms, false, [&] { ++off; }, start);
    int waited = 0;
    // Nothing is due at `start`, so no callback runs; the wait is the smaller of 100 and 250, and
    // the disabled 10 ms timer does not count.
    EXPECT_FALSE(wait_once(w, -1, start, &waited));
    EXPECT_EQ(waited, 100);
    EXPECT_FALSE(wait_once(w, 50, start, &waited)) << "the driver's own shorter wait stands";
    EXPECT_EQ(waited, 50);
    EXPECT_TRUE(wait_once(w, -1, start + 120ms));
    EXPECT_EQ(fast, 1);
    EXPECT_EQ(slow, 0);
    // `fast` ran at 120 ms and was set again from then, to 220 rather than 200; at 260 both it and
    // `slow`, due at 250, run once.
    EXPECT_TRUE(wait_once(w, -1, start + 260ms));
    EXPECT_EQ(fast, 2);
    EXPECT_EQ(slow, 1);
    EXPECT_EQ(off, 0);
}

TEST(Watches, WithNothingWatchedTheDriversWaitIsUnchanged) {
    Watches w;
    int waited = 0;
    EXPECT_FALSE(wait_once(w, -1, Watches::Clock::now(), &waited));
    EXPECT_EQ(waited, -1);
    EXPECT_TRUE(w.empty());
}

} // namespace

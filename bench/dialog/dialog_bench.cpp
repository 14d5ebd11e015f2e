// Times opening the drawing options dialog on a real display: from the menu's command
// reaching the frame to the dialog's first painted frame on the screen, over many rounds.
// Run it on a display, e.g. tests/xvfb/run.sh build/default/bench/dialog/bench_dialog 50
// Exits 1 when the median misses its goal (50 ms), 0 otherwise.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/stats.h"
#include "driver/driver.h"
#include "pmwin.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "twirly.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace pm::driver;

// Passes every call to the real driver (those with a default too, or the benchmark would time
// another program) and notes the first present of each new dialog, then cancels that dialog so
// the next round can begin.
class TimingDriver final : public Driver {
  public:
    explicit TimingDriver(std::unique_ptr<Driver> real) : m_real(std::move(real)) {}

    std::vector<double> times_ms;
    Clock::time_point command_sent;
    bool timing = false;

    std::string_view name() const override { return m_real->name(); }
    Rect screen() const override { return m_real->screen(); }
    int dots_per_inch(SurfaceId id) const override { return m_real->dots_per_inch(id); }
    SurfaceId create_surface(const SurfaceSpec& spec) override {
        const SurfaceId id = m_real->create_surface(spec);
        if (spec.kind == SurfaceKind::dialog)
            m_dialog = id;
        return id;
    }
    void destroy_surface(SurfaceId id) override { m_real->destroy_surface(id); }
    void show_surface(SurfaceId id, bool visible) override { m_real->show_surface(id, visible); }
    void set_title(SurfaceId id, std::string_view utf8) override { m_real->set_title(id, utf8); }
    void move_surface(SurfaceId id, const Rect& r) override { m_real->move_surface(id, r); }
    Rect surface_rect(SurfaceId id) const override { return m_real->surface_rect(id); }
    Framebuffer& framebuffer(SurfaceId id) override { return m_real->framebuffer(id); }
    void present(SurfaceId id, const Rect& dirty) override {
        m_real->present(id, dirty);
        if (timing && id == m_dialog) {
            timing = false;
            times_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - command_sent).count());
            const HWND dialog = pm::win::manager().top_level_of_surface(id);
            WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
            m_cancel_posted = true;
        }
    }
    bool host_decorates(SurfaceId id) const override { return m_real->host_decorates(id); }
    void begin_move(SurfaceId id) override { m_real->begin_move(id); }
    void begin_resize(SurfaceId id, std::uint8_t edges) override {
        m_real->begin_resize(id, edges);
    }
    void show_resize_pointer(SurfaceId id, std::uint8_t edges) override {
        m_real->show_resize_pointer(id, edges);
    }
    void set_focus(SurfaceId id) override { m_real->set_focus(id); }
    void capture_pointer(bool on) override { m_real->capture_pointer(on); }
    // The cancel is posted from within the loop's presents, after which the loop waits for
    // the host; a host that has nothing more to say (the X11 driver drops exposes a picture
    // answered) would leave the cancel waiting with it, so the wait ends at once then.
    bool next_event(Event& event, bool wait) override {
        if (wait && m_cancel_posted) {
            m_cancel_posted = false;
            // An event of no window's, which the loop takes and ignores.
            if (!m_real->next_event(event, false))
                event = Event{.type = EventType::moved, .surface = no_surface};
            return true;
        }
        return m_real->next_event(event, wait);
    }

  private:
    std::unique_ptr<Driver> m_real;
    SurfaceId m_dialog = no_surface;
    bool m_cancel_posted = false;
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::string error;
    auto real = make_driver("x11", error);
    if (!real) {
        std::fprintf(stderr, "bench_dialog: cannot open a display: %s\n", error.c_str());
        return 1;
    }
    auto owned = std::make_unique<TimingDriver>(std::move(real));
    TimingDriver& timing = *owned;
    pm::win::use_driver(std::move(owned));

    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Twirly", CLIENTWNDPROC, CS_SIZEREDRAW, 0);
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0x80003047L, "Twirly", "Twirly", 0L, 0,
                                    ID_RESOURCE, &client);

    // Each round: the command as the menu posts it; the dialog's first present cancels it;
    // once the loop is idle again the next round starts.
    int started = 0;
    QMSG qmsg;
    auto start_round = [&] {
        timing.command_sent = Clock::now();
        timing.timing = true;
        WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(IDM_NUMINC), MPFROM2SHORT(2, FALSE));
        ++started;
    };
    start_round();
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
        if (!timing.timing && qmsg.msg == WM_COMMAND && qmsg.hwnd == frame) {
            if (started == rounds)
                break;
            start_round();
        }
    }
    // The driver goes with the window manager.
    const std::vector<double> t = timing.times_ms;
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);

    if (t.empty()) {
        std::fprintf(stderr, "bench_dialog: the dialog never appeared\n");
        return 1;
    }
    const double median = bench::median(t);
    const bool met = median <= 50;
    std::printf("options dialog, command to first painted frame, %zu rounds\n", t.size());
    std::printf("first %.2f ms, median %.2f ms, max %.2f ms (goal: median <= 50: %s)\n", t.front(),
                median, *std::max_element(t.begin(), t.end()), met ? "met" : "NOT met");
    return met ? 0 : 1;
}

/*
 * Runs the real program on a headless driver and feeds it a script. The constructor installs the
 * driver and a hook that records messages; run then enters twirly_main, and each time the driver
 * reports idle, one queued step is executed. Steps act on the driver and look up windows and
 * pixels through the session, which works only while the program is running. A script has to end
 * the program itself, since running out of steps only sets a flag.
 */
#include "session.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "model/twirly_model.h"
#include "pmgpi/presentation_space.h"
#include "pmwin/window_manager.h"

namespace twirly_test {

Session::Session() {
    auto driver = std::make_unique<HeadlessDriver>();
    // The window manager takes ownership below, so the raw pointer is kept before the move.
    m_driver = driver.get();
    pm::win::use_driver(std::move(driver));
    pm::win::use_message_hook([this](HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2, bool posted) {
        m_received.push_back(Received{hwnd, msg, reinterpret_cast<std::uintptr_t>(mp1),
                                      reinterpret_cast<std::uintptr_t>(mp2), posted});
    });
    m_driver->set_idle_handler([this](HeadlessDriver&) {
        if (m_next_step == m_steps.size()) {
            m_ran_out = true;
            return;
        }
        // The step is copied out because queuing another one can reallocate m_steps while this one
        // is still executing.
        Step step = m_steps[m_next_step++]; // a step may queue more steps
        step(*this);
    });
}

Session::~Session() {
    // A session that never ran leaves nothing behind for the next one.
    pm::win::use_driver(nullptr);
    // The hook captures this session, so it must not outlive it.
    pm::win::use_message_hook(nullptr);
}

Session& Session::then(Step step) {
    m_steps.push_back(std::move(step));
    return *this;
}

int Session::run() {
    const int result = twirly_main();
    m_driver = nullptr; // gone with the window manager
    return result;
}

HWND Session::frame() {
    // Without a visible frame the result is NULLHANDLE, which client and menu pass on to their
    // lookup.
    const auto frames = m_driver->visible_surfaces(pm::driver::SurfaceKind::frame);
    return frames.empty() ? NULLHANDLE : pm::win::manager().top_level_of_surface(frames.front());
}

HWND Session::client() {
    return WinWindowFromID(frame(), FID_CLIENT);
}
HWND Session::menu() {
    return WinWindowFromID(frame(), FID_MENU);
}

SurfaceId Session::frame_surface() {
    const auto frames = m_driver->visible_surfaces(pm::driver::SurfaceKind::frame);
    return frames.empty() ? pm::driver::no_surface : frames.front();
}

std::uint32_t Session::client_pixel(int x, int y) {
    const pm::driver::Rect r = pm::win::manager().device_rect(client());
    // Client coordinates count y upwards from the bottom row, surface coordinates downwards from
    // the top. With r.y 40 and height 100, y 0 reads row 139 and y 99 reads row 40.
    return m_driver->pixel(frame_surface(), r.x + x, r.y + r.height - 1 - y);
}

int Session::client_width() {
    return pm::win::manager().device_rect(client()).width;
}
int Session::client_height() {
    return pm::win::manager().device_rect(client()).height;
}

void Session::window_to_surface(HWND hwnd, int x, int y, int& sx, int& sy) {
    const pm::driver::Rect r = pm::win::manager().device_rect(hwnd);
    sx = r.x + x;
    sy = r.y + r.height - 1 - y;
}

int Session::client_paints() {
    // The handle is looked up at the time of the call, so the frame must still be open.
    const HWND c = client();
    int n = 0;
    for (const Received& r : m_received)
        n += r.hwnd == c && r.msg == WM_PAINT;
    return n;
}

void Session::save_pngs(const std::string& tag) {
    // This is null when no test is running, and the file name then falls back to fixed words.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::current_path() / "test-pictures";
    std::filesystem::create_directories(dir);
    for (SurfaceId id : m_driver->surfaces()) {
        std::string error;
        const std::string name = std::string(info ? info->test_suite_name() : "session") + "." +
                                 (info ? info->name() : "run") + "." + tag + "." +
                                 std::to_string(id) + ".png";
        m_driver->write_png(id, (dir / name).string(), error);
    }
}

std::uint32_t rgb(LONG color_index) {
    return pm::gpi::rgb_of(color_index);
}

void reset_drawing_state() {
    // These globals outlive a session, so this has to run before the next one starts. The client
    // size goes back to zero as well.
    numBoxes = 50;
    incDivisor = 20;
    bgColorCmd = 23;
    fgColorCmd = 32;
    cxClient = 0;
    cyClient = 0;
}

} // namespace twirly_test

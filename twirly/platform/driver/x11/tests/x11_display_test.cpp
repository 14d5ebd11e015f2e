// The X11 driver's surfaces on a real display (run under tests/xvfb/run.sh; skipped without
// a DISPLAY): what a window manager reads of each window, exposes, focus, the density. The
// pixels and the input are x11_probe's part.
#include "driver/program_icon.h"
#include "driver/x11/x11_driver.h"
#include "x11_test_client.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace pm::driver {
namespace {

// Every channel of every pixel different, and alpha neither 0 nor 255 in most, so that a
// swapped channel, a premultiplied alpha, a transposed or a mirrored picture shows.
const std::uint32_t icon_pixels[] = {
    0xFF102030u, 0x80405060u, 0x40708090u, 0xFFA0B0C0u, 0x01D0E0F0u,
    0xC0F00000u, 0x2000F000u, 0x600000F0u, 0xE0123456u,
};
// Registered as a program registers its own, before anything runs.
[[maybe_unused]] const bool icon_registered = [] {
    register_program_icon({3, icon_pixels});
    return true;
}();

void pause_briefly() {
    usleep(10'000);
}

class X11Display : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY";
        ASSERT_TRUE(client.connected());
        std::string error;
        driver = make_x11_driver(error);
        ASSERT_NE(driver, nullptr) << error;
    }

    void take_events() {
        Event event;
        while (driver->next_event(event, false)) {
        }
    }

    // Takes the driver's events until the keyboard is with the window of that title, for at
    // most five seconds: a loaded server may take that long.
    bool keyboard_reaches(const std::string& title) {
        for (int i = 0; i < 500; ++i) {
            take_events();
            if (client.focused_title() == title)
                return true;
            pause_briefly();
        }
        return false;
    }

    // Takes the driver's events for a while; how many of them were exposes of `id`.
    int exposes_of(SurfaceId id) {
        int exposes = 0;
        Event event;
        for (int i = 0; i < 20; ++i) {
            while (driver->next_event(event, false))
                exposes += event.type == EventType::exposed && event.surface == id;
            pause_briefly();
        }
        return exposes;
    }

    // Takes the driver's events until one of `type` comes for `id`, for at most five seconds.
    bool event_comes(EventType type, SurfaceId id, Event* found = nullptr) {
        Event event;
        for (int i = 0; i < 500; ++i) {
            while (driver->next_event(event, false))
                if (event.type == type && event.surface == id) {
                    if (found)
                        *found = event;
                    return true;
                }
            pause_briefly();
        }
        return false;
    }

    // The density each surface reports next, or 0 when none comes in time.
    int next_density(SurfaceId id) {
        Event event;
        return event_comes(EventType::density, id, &event) ? event.dpi : 0;
    }

    void present_whole(SurfaceId id) {
        Framebuffer& framebuffer = driver->framebuffer(id);
        framebuffer.pixels.assign(framebuffer.pixels.size(), 0x336699);
        driver->present(id, {0, 0, framebuffer.width, framebuffer.height});
    }

    // The window a surface of that title has, once the server has it (at most five seconds:
    // the driver's requests and the test client's reach the server in no set order).
    xcb_window_t window_of(const std::string& title) {
        for (int i = 0; i < 500; ++i) {
            take_events();
            if (const xcb_window_t window = client.window_named(title))
                return window;
            pause_briefly();
        }
        ADD_FAILURE() << "no window named \"" << title << "\" appeared";
        return XCB_NONE;
    }

    testing::TestClient client;
    std::unique_ptr<Driver> driver;
};

// The host's exposes of mapping a window, or of the window manager's own resize, come before
// the picture that answers them; only what no picture has answered yet is reported.
TEST_F(X11Display, ExposesAreReportedOnlyWhenNoPictureAnsweredThem) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "f", {0, 0, 120, 80}});
    present_whole(frame);
    driver->show_surface(frame, true);
    EXPECT_EQ(exposes_of(frame), 0);

    driver->move_surface(frame, {0, 0, 160, 100});
    EXPECT_TRUE(event_comes(EventType::exposed, frame)) << "waited for an expose of the frame";

    driver->move_surface(frame, {0, 0, 140, 90});
    present_whole(frame);
    EXPECT_EQ(exposes_of(frame), 0);
}

TEST_F(X11Display, OneDriverAtATime) {
    std::string error;
    EXPECT_EQ(make_x11_driver(error), nullptr);
    EXPECT_EQ(error, "the X11 display driver is already open");
    driver.reset();
    driver = make_x11_driver(error);
    EXPECT_NE(driver, nullptr) << error;
    EXPECT_EQ(driver->name(), "x11");
}

TEST_F(X11Display, TheScreenIsXvfbs) {
    const Rect screen = driver->screen();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
}

TEST_F(X11Display, FramebufferFollowsTheSurfacesSize) {
    const SurfaceId dialog = driver->create_surface({SurfaceKind::dialog, "d", {10, 20, 64, 48}});
    ASSERT_NE(dialog, no_surface);
    EXPECT_EQ(driver->framebuffer(dialog).width, 64);
    EXPECT_EQ(driver->framebuffer(dialog).height, 48);
    EXPECT_EQ(driver->framebuffer(dialog).pixels.size(), 64u * 48u);

    driver->move_surface(dialog, {30, 40, 100, 50});
    const Rect rect = driver->surface_rect(dialog);
    EXPECT_EQ(rect.x, 30);
    EXPECT_EQ(rect.y, 40);
    EXPECT_EQ(rect.width, 100);
    EXPECT_EQ(rect.height, 50);
    EXPECT_EQ(driver->framebuffer(dialog).width, 100);
    EXPECT_EQ(driver->framebuffer(dialog).pixels.size(), 100u * 50u);

    // Presenting past the framebuffer's edges, or nothing at all, is clipped, not a fault.
    driver->show_surface(dialog, true);
    driver->present(dialog, {-10, -10, 500, 500});
    driver->present(dialog, {90, 40, 0, 0});

    const SurfaceId empty = driver->create_surface({SurfaceKind::popup, "p", {0, 0, 0, 0}});
    ASSERT_NE(empty, no_surface);
    EXPECT_EQ(driver->framebuffer(empty).width, 1);
    EXPECT_EQ(driver->framebuffer(empty).height, 1);

    driver->destroy_surface(dialog);
    driver->destroy_surface(dialog);
    EXPECT_TRUE(driver->surface_rect(dialog).empty());
}

TEST_F(X11Display, EventsEndWhenNotWaiting) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "f", {0, 0, 50, 50}});
    driver->show_surface(frame, true);
    Event event;
    int count = 0;
    while (driver->next_event(event, false))
        ASSERT_LT(++count, 1000);
    EXPECT_FALSE(driver->next_event(event, false));
}

// A watched descriptor and a timer end the wait as an event would, their callbacks inside it.
TEST_F(X11Display, TheWaitWakesForAWatchedDescriptorAndForATimer) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "f", {0, 0, 50, 50}});
    driver->show_surface(frame, true);
    Event event;
    while (driver->next_event(event, false)) {
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int read_bytes = 0, timer_calls = 0;
    const int watch = driver->watches().add(fds[0], POLLIN, [&](short) {
        char byte;
        read_bytes += static_cast<int>(read(fds[0], &byte, 1));
    });
    // The server's own events (an expose after the map) may come first.
    auto wait_until_woken = [&](const char* what) {
        for (int events = 0; events < 100; ++events) {
            ASSERT_TRUE(driver->next_event(event, true)) << "waited for " << what;
            if (event.type == EventType::woken)
                return;
        }
        ADD_FAILURE() << "no woken event among 100 while waiting for " << what;
    };
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    wait_until_woken("the pipe's byte");
    EXPECT_EQ(read_bytes, 1);
    driver->watches().remove(watch);
    const int timer =
        driver->watches().add_timer(std::chrono::milliseconds(20), true, [&] { ++timer_calls; });
    wait_until_woken("the 20 ms timer");
    EXPECT_EQ(timer_calls, 1);
    driver->watches().remove_timer(timer);
    close(fds[0]);
    close(fds[1]);
}

// Without a host window manager nobody else would give the keyboard a window again.
TEST_F(X11Display, HidingTheFocusedWindowGivesTheKeyboardBack) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "owner", {0, 0, 200, 100}});
    const SurfaceId dialog =
        driver->create_surface({SurfaceKind::dialog, "dialog", {20, 20, 80, 40}, frame});
    driver->show_surface(frame, true);
    driver->set_focus(frame);
    ASSERT_TRUE(keyboard_reaches("owner"));

    driver->show_surface(dialog, true);
    driver->set_focus(dialog);
    ASSERT_TRUE(keyboard_reaches("dialog"));
    driver->show_surface(dialog, false);
    EXPECT_TRUE(keyboard_reaches("owner"));

    driver->show_surface(dialog, true);
    driver->set_focus(dialog);
    ASSERT_TRUE(keyboard_reaches("dialog"));
    driver->destroy_surface(dialog);
    EXPECT_TRUE(keyboard_reaches("owner"));
}

TEST_F(X11Display, APullDownLeavesTheKeyboardAlone) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "owner", {0, 0, 200, 100}});
    const SurfaceId popup =
        driver->create_surface({SurfaceKind::popup, "menu", {20, 20, 80, 40}, frame});
    driver->show_surface(frame, true);
    driver->set_focus(frame);
    ASSERT_TRUE(keyboard_reaches("owner"));
    driver->show_surface(popup, true);
    EXPECT_TRUE(keyboard_reaches("owner"));
    take_events();
    usleep(50'000);
    EXPECT_TRUE(keyboard_reaches("owner"));
}

TEST_F(X11Display, TheDensityIsTheResourceDatabasesXftDpiAndFollowsItsChanges) {
    driver.reset();
    client.set_resources("Xcursor.size:\t24\nXft.dpi:\t192\n");
    std::string error;
    driver = make_x11_driver(error);
    ASSERT_NE(driver, nullptr) << error;
    EXPECT_EQ(driver->dots_per_inch(no_surface), 192);
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "f", {10, 20, 64, 48}});
    ASSERT_NE(frame, no_surface);
    EXPECT_EQ(driver->dots_per_inch(frame), 192);

    client.set_resources("Xft.dpi:\t144\n");
    EXPECT_EQ(next_density(frame), 144);
    EXPECT_EQ(driver->dots_per_inch(frame), 144);
    client.set_resources(nullptr);
    EXPECT_EQ(next_density(frame), plain_dpi);
    EXPECT_EQ(driver->dots_per_inch(no_surface), plain_dpi);

    driver.reset();
    driver = make_x11_driver(error);
    ASSERT_NE(driver, nullptr) << error;
    EXPECT_EQ(driver->dots_per_inch(no_surface), plain_dpi);
}

// A settings manager that comes, changes its mind and goes while the program runs; while it
// is there its Xft/DPI comes before the resource database's.
TEST_F(X11Display, TheSettingsManagersDpiIsFollowedAndComesFirst) {
    client.set_resources("Xft.dpi:\t120\n");
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "f", {10, 20, 64, 48}});
    EXPECT_EQ(next_density(frame), 120);

    client.start_settings_manager(192);
    EXPECT_EQ(next_density(frame), 192);
    client.change_settings_dpi(144);
    EXPECT_EQ(next_density(frame), 144);
    client.change_settings_dpi(0); // no Xft/DPI among its settings
    EXPECT_EQ(next_density(frame), 120);
    client.change_settings_dpi(168);
    EXPECT_EQ(next_density(frame), 168);
    client.stop_settings_manager();
    EXPECT_EQ(next_density(frame), 120);
    client.set_resources(nullptr);
    EXPECT_EQ(next_density(frame), plain_dpi);
}

TEST_F(X11Display, TopLevelWindowsCarryTheProgramsIconPixelForPixel) {
    std::vector<std::uint32_t> expected = {3, 3};
    expected.insert(expected.end(), std::begin(icon_pixels), std::end(icon_pixels));
    ASSERT_NE(driver->create_surface({SurfaceKind::frame, "frame", {0, 0, 64, 48}}), no_surface);
    ASSERT_NE(driver->create_surface({SurfaceKind::dialog, "dialog", {0, 0, 64, 48}}), no_surface);
    EXPECT_EQ(client.cardinals(window_of("frame"), "_NET_WM_ICON"), expected);
    EXPECT_EQ(client.cardinals(window_of("dialog"), "_NET_WM_ICON"), expected);
}

TEST_F(X11Display, PullDownsCarryNoIcon) {
    ASSERT_NE(driver->create_surface({SurfaceKind::popup, "popup", {0, 0, 64, 48}}), no_surface);
    const xcb_window_t popup = window_of("popup");
    ASSERT_NE(popup, XCB_NONE);
    EXPECT_TRUE(client.cardinals(popup, "_NET_WM_ICON").empty());
}

// What a window manager reads of each kind of window.
TEST_F(X11Display, EachKindOfWindowTellsTheWindowManagerWhatItIs) {
    const SurfaceId frame =
        driver->create_surface({SurfaceKind::frame, "Twirly", {5, 6, 200, 100}});
    driver->create_surface({SurfaceKind::popup, "menu", {30, 30, 50, 40}, frame});
    const xcb_window_t frame_window = window_of("Twirly");
    ASSERT_NE(frame_window, XCB_NONE);
    const xcb_window_t popup_window = window_of("menu");
    ASSERT_NE(popup_window, XCB_NONE);

    const std::string wm_class("twirly\0twirly\0", 14);
    EXPECT_EQ(client.text(frame_window, "WM_CLASS"), wm_class);
    EXPECT_EQ(client.text(frame_window, "WM_NAME"), "Twirly");
    EXPECT_EQ(client.type_of(frame_window, "_NET_WM_NAME"), client.atom("UTF8_STRING"));
    EXPECT_EQ(client.cardinals(frame_window, "_NET_WM_PID"),
              std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())});
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(client.text(frame_window, "WM_CLIENT_MACHINE"), host);
    EXPECT_EQ(
        client.cardinals(frame_window, "WM_PROTOCOLS"),
        (std::vector<std::uint32_t>{client.atom("WM_DELETE_WINDOW"), client.atom("_NET_WM_PING")}));
    EXPECT_EQ(client.cardinals(frame_window, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::uint32_t>{client.atom("_NET_WM_WINDOW_TYPE_NORMAL")});
    const auto frame_hints = client.cardinals(frame_window, "WM_NORMAL_HINTS");
    ASSERT_GE(frame_hints.size(), 5u);
    EXPECT_EQ(frame_hints[0] & (1 | 2 | 4), 0u) << "a frame's place is the window manager's";
    EXPECT_EQ(frame_hints[0] & 8, 8u) << "its size is the program's";
    EXPECT_EQ(frame_hints[3], 200u);
    EXPECT_EQ(frame_hints[4], 100u);
    const auto wm_hints = client.cardinals(frame_window, "WM_HINTS");
    ASSERT_GE(wm_hints.size(), 3u);
    EXPECT_EQ(wm_hints[1], 1u) << "takes input";
    EXPECT_EQ(wm_hints[2], 1u) << "opens in the normal state";
    EXPECT_TRUE(client.cardinals(frame_window, "WM_TRANSIENT_FOR").empty());
    EXPECT_TRUE(client.cardinals(frame_window, "_NET_WM_BYPASS_COMPOSITOR").empty());
    EXPECT_FALSE(client.override_redirect(frame_window));

    EXPECT_EQ(client.cardinals(popup_window, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::uint32_t>{client.atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")});
    EXPECT_TRUE(client.override_redirect(popup_window));
}

TEST_F(X11Display, DialogsAreModalTransientsOfTheirOwnerPlacedByTheProgram) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "owner", {5, 6, 200, 100}});
    driver->create_surface({SurfaceKind::dialog, "Options", {40, 50, 80, 60}, frame});
    const SurfaceId untitled =
        driver->create_surface({SurfaceKind::dialog, "", {0, 0, 30, 20}, frame});
    const xcb_window_t owner = window_of("owner");
    const xcb_window_t dialog = window_of("Options");
    ASSERT_NE(dialog, XCB_NONE);
    EXPECT_EQ(client.cardinals(dialog, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{owner});
    EXPECT_EQ(client.cardinals(dialog, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::uint32_t>{client.atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    EXPECT_EQ(client.cardinals(dialog, "_NET_WM_STATE"),
              std::vector<std::uint32_t>{client.atom("_NET_WM_STATE_MODAL")});
    const auto hints = client.cardinals(dialog, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 5u);
    EXPECT_EQ(hints[0] & (1 | 4), 1u | 4u) << "placed by the program";
    EXPECT_EQ(hints[1], 40u);
    EXPECT_EQ(hints[2], 50u);
    // Its own title bar: none from the window manager.
    const auto motif = client.cardinals(dialog, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 2, 2u);
    EXPECT_EQ(motif[2], 0u);

    // Untitled, it is named as its owner is, and follows a title set later.
    driver->set_title(untitled, "Later");
    EXPECT_NE(window_of("Later"), XCB_NONE);
}

// A window manager pings the frame and the dialog to see whether the program still answers;
// the answer goes back to the root window, as EWMH has it.
TEST_F(X11Display, PingsAreAnswered) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "pinged", {0, 0, 64, 48}});
    driver->create_surface({SurfaceKind::dialog, "pinged-dialog", {0, 0, 32, 24}, frame});
    std::uint32_t time = 1000;
    for (const char* title : {"pinged", "pinged-dialog"}) {
        const xcb_window_t window = window_of(title);
        ASSERT_NE(window, XCB_NONE);
        client.ping(window, ++time);
        bool answered = false;
        for (int i = 0; i < 500 && !answered; ++i) {
            take_events();
            answered = client.pong_came(window, time);
            if (!answered)
                pause_briefly();
        }
        EXPECT_TRUE(answered) << "waited for the answer to a ping of " << title;
    }
}

// A window that shows boxes is no film: the host's screen saver, and the screen lock that
// comes with it, still start while the program is open and the user is away. Last, as the
// saver covers the screen.
TEST_F(X11Display, TheScreenSaverStillStarts) {
    if (!client.start_screen_saver_soon())
        GTEST_SKIP() << "no screen saver extension";
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "boxes", {10, 20, 64, 48}});
    ASSERT_NE(frame, no_surface);
    driver->show_surface(frame, true);
    present_whole(frame);
    bool started = false;
    for (int i = 0; i < 300 && !started; ++i) {
        take_events();
        started = client.screen_saver_on();
        pause_briefly();
    }
    client.reset_screen_saver();
    EXPECT_TRUE(started);
}

} // namespace
} // namespace pm::driver

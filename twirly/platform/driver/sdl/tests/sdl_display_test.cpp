// The SDL driver's surfaces on a real display (run under tests/xvfb/run.sh; skipped without
// a DISPLAY). The pixels and the input are sdl_probe's part.
#include "driver/program_icon.h"
#include "driver/sdl/sdl_driver.h"
#include "x11_resources.h"
#include "x11_screen_saver.h"
#include "x11_window_icon.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

class SdlDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY";
        std::string error;
        driver = make_sdl_driver(error);
        ASSERT_NE(driver, nullptr) << error;
    }

    // Takes the host's events until the keyboard is with the window of that title, for at
    // most five seconds: a loaded server may take that long.
    bool keyboard_reaches(const std::string& title) {
        Event event;
        for (int i = 0; i < 500; ++i) {
            while (driver->next_event(event, false)) {
            }
            SDL_Window* focus = SDL_GetKeyboardFocus();
            if (focus && title == SDL_GetWindowTitle(focus))
                return true;
            SDL_Delay(10);
        }
        return false;
    }

    // Takes the host's events for a while; how many of them were exposes of `id`.
    int exposes_of(SurfaceId id) {
        int exposes = 0;
        Event event;
        for (int i = 0; i < 20; ++i) {
            while (driver->next_event(event, false))
                exposes += event.type == EventType::exposed && event.surface == id;
            SDL_Delay(10);
        }
        return exposes;
    }

    // Takes the host's events until an expose of `id` comes, for at most five seconds.
    bool expose_comes(SurfaceId id) {
        Event event;
        for (int i = 0; i < 500; ++i) {
            while (driver->next_event(event, false))
                if (event.type == EventType::exposed && event.surface == id)
                    return true;
            SDL_Delay(10);
        }
        return false;
    }

    void present_whole(SurfaceId id) {
        Framebuffer& framebuffer = driver->framebuffer(id);
        framebuffer.pixels.assign(framebuffer.pixels.size(), 0x336699);
        driver->present(id, {0, 0, framebuffer.width, framebuffer.height});
    }

    std::unique_ptr<Driver> driver;
};

// The host's exposes of mapping a window, or of the window manager's own resize, come before
// the picture that answers them; only what no picture has answered yet is reported.
TEST_F(SdlDisplay, ExposesAreReportedOnlyWhenNoPictureAnsweredThem) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "f", {0, 0, 120, 80}});
    present_whole(frame);
    driver->show_surface(frame, true);
    EXPECT_EQ(exposes_of(frame), 0);

    driver->move_surface(frame, {0, 0, 160, 100});
    EXPECT_TRUE(expose_comes(frame));

    driver->move_surface(frame, {0, 0, 140, 90});
    present_whole(frame);
    EXPECT_EQ(exposes_of(frame), 0);
}

TEST_F(SdlDisplay, OneDriverAtATime) {
    std::string error;
    EXPECT_EQ(make_sdl_driver(error), nullptr);
    EXPECT_EQ(error, "the SDL display driver is already open");
    driver.reset();
    driver = make_sdl_driver(error);
    EXPECT_NE(driver, nullptr) << error;
    EXPECT_EQ(driver->name(), "sdl");
}

TEST_F(SdlDisplay, TheScreenIsXvfbs) {
    const Rect screen = driver->screen();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
}

TEST_F(SdlDisplay, FramebufferFollowsTheSurfacesSize) {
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

TEST_F(SdlDisplay, EventsEndWhenNotWaiting) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "f", {0, 0, 50, 50}});
    driver->show_surface(frame, true);
    Event event;
    int count = 0;
    while (driver->next_event(event, false))
        ASSERT_LT(++count, 1000);
    EXPECT_FALSE(driver->next_event(event, false));
}

// Without a host window manager nobody else would give the keyboard a window again.
TEST_F(SdlDisplay, HidingTheFocusedWindowGivesTheKeyboardBack) {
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

TEST_F(SdlDisplay, APullDownLeavesTheKeyboardAlone) {
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "owner", {0, 0, 200, 100}});
    const SurfaceId popup =
        driver->create_surface({SurfaceKind::popup, "menu", {20, 20, 80, 40}, frame});
    driver->show_surface(frame, true);
    driver->set_focus(frame);
    ASSERT_TRUE(keyboard_reaches("owner"));
    driver->show_surface(popup, true);
    EXPECT_TRUE(keyboard_reaches("owner"));
    Event event;
    while (driver->next_event(event, false)) {
    }
    SDL_Delay(50);
    EXPECT_TRUE(keyboard_reaches("owner"));
}

// The density each surface reports next, or 0 when none comes in time.
int next_density(Driver& driver, SurfaceId id) {
    Event event;
    for (int i = 0; i < 200; ++i) {
        while (driver.next_event(event, false))
            if (event.type == EventType::density && event.surface == id)
                return event.dpi;
        SDL_Delay(10);
    }
    return 0;
}

TEST_F(SdlDisplay, TheDensityIsTheResourceDatabasesXftDpiAndFollowsItsChanges) {
    driver.reset();
    ASSERT_TRUE(testing::set_x11_resources("Xcursor.size:\t24\nXft.dpi:\t192\n"));
    std::string error;
    driver = make_sdl_driver(error);
    ASSERT_NE(driver, nullptr) << error;
    EXPECT_EQ(driver->dots_per_inch(no_surface), 192);
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "f", {10, 20, 64, 48}});
    ASSERT_NE(frame, no_surface);
    EXPECT_EQ(driver->dots_per_inch(frame), 192);

    ASSERT_TRUE(testing::set_x11_resources("Xft.dpi:\t144\n"));
    EXPECT_EQ(next_density(*driver, frame), 144);
    EXPECT_EQ(driver->dots_per_inch(frame), 144);
    ASSERT_TRUE(testing::set_x11_resources(nullptr));
    EXPECT_EQ(next_density(*driver, frame), plain_dpi);
    EXPECT_EQ(driver->dots_per_inch(no_surface), plain_dpi);

    driver.reset();
    driver = make_sdl_driver(error);
    ASSERT_NE(driver, nullptr) << error;
    EXPECT_EQ(driver->dots_per_inch(no_surface), plain_dpi);
}

TEST_F(SdlDisplay, TopLevelWindowsCarryTheProgramsIconPixelForPixel) {
    std::vector<std::uint32_t> expected = {3, 3};
    expected.insert(expected.end(), std::begin(icon_pixels), std::end(icon_pixels));
    ASSERT_NE(driver->create_surface({SurfaceKind::frame, "frame", {0, 0, 64, 48}}), no_surface);
    ASSERT_NE(driver->create_surface({SurfaceKind::dialog, "dialog", {0, 0, 64, 48}}), no_surface);
    EXPECT_EQ(testing::x11_window_icon("frame"), expected);
    EXPECT_EQ(testing::x11_window_icon("dialog"), expected);
}

TEST_F(SdlDisplay, PullDownsCarryNoIcon) {
    ASSERT_NE(driver->create_surface({SurfaceKind::popup, "popup", {0, 0, 64, 48}}), no_surface);
    EXPECT_TRUE(testing::x11_window_icon("popup").empty());
}

// A window that shows boxes is no film: the host's screen saver, and the screen lock that
// comes with it, still start while the program is open and the user is away. Last, as the
// saver covers the screen.
TEST_F(SdlDisplay, TheScreenSaverStillStarts) {
    if (!testing::start_screen_saver_soon())
        GTEST_SKIP() << "no screen saver extension";
    const SurfaceId frame = driver->create_surface({SurfaceKind::frame, "boxes", {10, 20, 64, 48}});
    ASSERT_NE(frame, no_surface);
    driver->show_surface(frame, true);
    present_whole(frame);
    bool started = false;
    Event event;
    for (int i = 0; i < 300 && !started; ++i) {
        while (driver->next_event(event, false)) {
        }
        started = testing::screen_saver_on();
        SDL_Delay(10);
    }
    testing::reset_screen_saver();
    EXPECT_TRUE(started);
}

} // namespace
} // namespace pm::driver

// The program's icon on the host windows the SDL driver makes, as a task switcher reads it:
// the _NET_WM_ICON property (run under tests/xvfb/run.sh; skipped without a DISPLAY).
#include "driver/program_icon.h"
#include "driver/sdl/sdl_driver.h"

// gtest before the X11 headers, whose macros (None, Bool) would rename parts of it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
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
// Registered as the program registers its own, before anything runs.
[[maybe_unused]] const bool registered = [] {
    register_program_icon({3, icon_pixels});
    return true;
}();

// The host window of the SDL window titled `title`.
bool host_window(const std::string& title, Display*& display, Window& window) {
    for (Uint32 id = 1; id < 100; ++id) {
        SDL_Window* sdl_window = SDL_GetWindowFromID(id);
        if (!sdl_window || title != SDL_GetWindowTitle(sdl_window))
            continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(sdl_window, &info) || info.subsystem != SDL_SYSWM_X11)
            return false;
        display = info.info.x11.display;
        window = info.info.x11.window;
        return true;
    }
    return false;
}

// _NET_WM_ICON as 32-bit values: width, height, then the pixels; empty when it is not set.
std::vector<std::uint32_t> net_wm_icon(const std::string& title) {
    Display* display = nullptr;
    Window window = 0;
    if (!host_window(title, display, window))
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success)
        return {};
    std::vector<std::uint32_t> values;
    // Format 32 comes as longs, whatever their width.
    if (type == XA_CARDINAL && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.push_back(static_cast<std::uint32_t>(longs[i]));
    }
    XFree(data);
    return values;
}

class SdlWindowIcon : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY";
        std::string error;
        driver = make_sdl_driver(error);
        ASSERT_NE(driver, nullptr) << error;
    }

    std::unique_ptr<Driver> driver;
};

TEST_F(SdlWindowIcon, TopLevelWindowsCarryTheProgramsIconPixelForPixel) {
    std::vector<std::uint32_t> expected = {3, 3};
    expected.insert(expected.end(), std::begin(icon_pixels), std::end(icon_pixels));
    ASSERT_NE(driver->create_surface({SurfaceKind::frame, "frame", {0, 0, 64, 48}}), no_surface);
    ASSERT_NE(driver->create_surface({SurfaceKind::dialog, "dialog", {0, 0, 64, 48}}), no_surface);
    EXPECT_EQ(net_wm_icon("frame"), expected);
    EXPECT_EQ(net_wm_icon("dialog"), expected);
}

TEST_F(SdlWindowIcon, PullDownsHaveNone) {
    ASSERT_NE(driver->create_surface({SurfaceKind::popup, "popup", {0, 0, 64, 48}}), no_surface);
    EXPECT_TRUE(net_wm_icon("popup").empty());
}

} // namespace
} // namespace pm::driver

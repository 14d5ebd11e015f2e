#include "driver/driver.h"

#if defined(__EMSCRIPTEN__)
#include "driver/web/web_driver.h"
#elif defined(_WIN32)
#include "driver/headless/headless_driver.h"
#include "driver/win32/win32_driver.h"
#else
#include "driver/headless/headless_driver.h"
#if PM_DRIVER_WAYLAND
#include "driver/wayland/wayland_driver.h"
#endif
#if PM_DRIVER_X11
#include "driver/x11/x11_driver.h"
#endif

#include <cstdlib>
#endif

namespace pm::driver {

std::string_view default_driver_name() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "desktop";
#endif
}

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
namespace {

// A Wayland compositor when the environment names one and it answers, else an X server;
// the message names what was tried.
// A build may have left either out.
std::unique_ptr<Driver> make_desktop_driver(std::string& error) {
    std::string wayland_error;
#if PM_DRIVER_WAYLAND
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    wayland_error = "WAYLAND_DISPLAY is not set";
    if (wayland_display && *wayland_display) {
        if (auto driver = make_wayland_driver(wayland_error))
            return driver;
    }
#endif
#if PM_DRIVER_X11
    if (auto driver = make_x11_driver(error))
        return driver;
    if (!wayland_error.empty())
        error = wayland_error + "; " + error;
#else
    error = wayland_error;
#endif
    return nullptr;
}

} // namespace
#endif

// The page has no use for the in-memory driver of the tests, and every byte of the program is
// sent to each visitor.
std::unique_ptr<Driver> make_driver(std::string_view name, std::string& error) {
#if defined(__EMSCRIPTEN__)
    if (name == "web")
        return make_web_driver(error);
#elif defined(_WIN32)
    if (name == "headless")
        return std::make_unique<headless::HeadlessDriver>();
    if (name == "win32" || name == "desktop")
        return make_win32_driver(error);
#else
    if (name == "headless")
        return std::make_unique<headless::HeadlessDriver>();
#if PM_DRIVER_X11
    if (name == "x11")
        return make_x11_driver(error);
#endif
#if PM_DRIVER_WAYLAND
    if (name == "wayland")
        return make_wayland_driver(error);
#endif
    if (name == "desktop")
        return make_desktop_driver(error);
#endif
    error = "unknown display driver \"" + std::string(name) + "\"";
    return nullptr;
}

} // namespace pm::driver

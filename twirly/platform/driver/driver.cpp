#include "driver/driver.h"

#include "driver/headless/headless_driver.h"
#ifdef __EMSCRIPTEN__
#include "driver/web/web_driver.h"
#else
#include "driver/sdl/sdl_driver.h"
#endif

namespace pm::driver {

std::string_view default_driver_name() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "sdl";
#endif
}

std::unique_ptr<Driver> make_driver(std::string_view name, std::string& error) {
    if (name == "headless")
        return std::make_unique<HeadlessDriver>();
#ifdef __EMSCRIPTEN__
    if (name == "web")
        return make_web_driver(error);
#else
    if (name == "sdl")
        return make_sdl_driver(error);
#endif
    error = "unknown display driver \"" + std::string(name) + "\"";
    return nullptr;
}

} // namespace pm::driver

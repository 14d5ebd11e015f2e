#include "driver/driver.h"

#include "driver/headless/headless_driver.h"
#include "driver/sdl/sdl_driver.h"

namespace pm::driver {

std::unique_ptr<Driver> make_driver(std::string_view name, std::string& error) {
    if (name == "headless")
        return std::make_unique<HeadlessDriver>();
    if (name == "sdl")
        return make_sdl_driver(error);
    error = "unknown display driver \"" + std::string(name) + "\"";
    return nullptr;
}

} // namespace pm::driver

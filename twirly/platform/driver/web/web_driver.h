// The web display driver: TWIRLY in a browser page, built with emscripten. Each surface is a
// canvas on the page; the frame fills the browser window and follows its size.
#pragma once

#include <memory>

#include "driver/driver.h"

namespace pm::driver {

// The driver of the page the program runs in. One at a time.
std::unique_ptr<Driver> make_web_driver(std::string& error);

} // namespace pm::driver

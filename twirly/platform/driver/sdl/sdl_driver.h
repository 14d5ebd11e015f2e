// The SDL2 display driver: each surface a real window on an X11 (or Wayland) display.
#pragma once

#include "driver/driver.h"

#include <memory>
#include <string>

namespace pm::driver {

// Connects to the X11 display, or failing that the Wayland one; never to an off-screen
// video driver. On failure returns null and says why in `error`. One SDL driver at a time.
std::unique_ptr<Driver> make_sdl_driver(std::string& error);

} // namespace pm::driver

// The AT-SPI adapter lives in a module of its own, loaded only where a bus may be found, so
// that a program with no accessibility bus never loads libdbus and what it pulls in.
#pragma once

#include <memory>
#include <string>

#include "a11y/adapter.h"
#include "driver/watches.h"

namespace pm::a11y {

// The module's file name, and where it is looked for from the executable's folder: beside it in
// the build folder, in the program's own module folder once installed (bin/ and
// lib/twirly/modules/ under one prefix: out of the linker's search, as a private module is).
inline constexpr const char* atspi_module_name = "twirly-atspi.so";
inline constexpr const char* atspi_module_folders[] = {"", "../lib/twirly/modules/"};
// The module's one entry point, looked up by this name.
inline constexpr const char* atspi_entry_name = "pm_a11y_connect_atspi";
// Finds the accessibility bus (from the display's announcement, else the session bus) and
// connects to it; leaves `adapter` empty on any failure.
using ConnectAtspi = void (*)(const std::string& from_display, driver::Watches& watches,
                              std::unique_ptr<Adapter>& adapter);

} // namespace pm::a11y

// Prints the accessibility bus the program would use on the X display, or "none".
#include <cstdio>
#include <string>

#include "a11y/atspi_bus.h"
#include "driver/driver.h"

int main() {
    std::string error;
    auto driver = pm::driver::make_driver("x11", error);
    if (!driver) {
        std::fprintf(stderr, "atspi_bus_probe: %s\n", error.c_str());
        return 2;
    }
    const std::string address =
        pm::a11y::find_accessibility_bus(driver->accessibility_bus_address());
    std::printf("%s\n", address.empty() ? "none" : address.c_str());
    return 0;
}

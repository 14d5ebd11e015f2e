/*
 * Passes the address found, even an empty one, to the adapter's connect, whose result replaces
 * whatever the caller's pointer held.
 */
#include "a11y/atspi_module.h"

#include <type_traits>

#include "a11y/atspi_adapter.h"
#include "a11y/atspi_bus.h"

extern "C" __attribute__((visibility("default"))) void
pm_a11y_connect_atspi(const std::string& from_display, pm::driver::Watches& watches,
                      std::unique_ptr<pm::a11y::Adapter>& adapter) {
    // A symbol looked up by name carries no type, so a changed signature must fail here, at
    // compile time.
    static_assert(std::is_same_v<decltype(&pm_a11y_connect_atspi), pm::a11y::ConnectAtspi>,
                  "the entry point has the type the loader calls it by");
    adapter =
        pm::a11y::AtspiAdapter::connect(pm::a11y::find_accessibility_bus(from_display), watches);
}

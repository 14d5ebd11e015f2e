// Finding the accessibility bus without starting anything: the display's announcement first,
// else the session bus asked (auto-start off) whether accessibility is enabled and where its
// bus is. Every failure on the way means no bus, silently.
#pragma once

#include <string>

namespace pm::a11y {

// The accessibility bus's address: `from_display` when the display gave one, else the
// session bus's answer when accessibility is enabled there; empty when there is none.
std::string find_accessibility_bus(const std::string& from_display);

} // namespace pm::a11y

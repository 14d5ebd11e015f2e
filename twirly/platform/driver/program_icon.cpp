#include "driver/program_icon.h"

#include <cassert>
#include <optional>

namespace pm::driver {

namespace {

// Function-local, so that a registration from another translation unit's static initialiser
// finds it constructed whatever the initialisation order.
std::optional<ProgramIcon>& registered() {
    static std::optional<ProgramIcon> icon;
    return icon;
}

} // namespace

void register_program_icon(const ProgramIcon& icon) {
    assert(!registered() && "register_program_icon: the program has an icon already");
    assert(icon.size > 0 && icon.pixels.size() == static_cast<std::size_t>(icon.size) * icon.size &&
           "register_program_icon: the pixels are not a square of the given size");
    registered() = icon;
}

const ProgramIcon* program_icon() {
    return registered() ? &*registered() : nullptr;
}

} // namespace pm::driver

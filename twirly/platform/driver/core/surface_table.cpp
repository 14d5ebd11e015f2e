#include "driver/core/surface_table.h"

namespace pm::driver::core {

Framebuffer& no_framebuffer() {
    static Framebuffer none;
    none = Framebuffer{};
    return none;
}

} // namespace pm::driver::core

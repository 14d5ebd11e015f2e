// The picture a desktop shows for the program's windows (task switchers, title bars). The
// program registers it once, at static initialisation, from pixels built into it: it loads
// no file at run time. Drivers whose host shows window icons give it to their top-level
// windows; the others ignore it.
#pragma once

#include <cstdint>
#include <span>

namespace pm::driver {

struct ProgramIcon {
    int size = 0;                          // width and height in pixels
    std::span<const std::uint32_t> pixels; // 0xAARRGGBB, straight alpha, row 0 at the top
};

// The pixels must outlive the program (static data).
void register_program_icon(const ProgramIcon& icon);
// Null when the program has registered none.
const ProgramIcon* program_icon();

} // namespace pm::driver

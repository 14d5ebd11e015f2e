// The compositor's surface coordinates (its logical units) against the device pixels the
// window manager draws in, at a scale in 120ths: an output's whole scale n is 120 n, a
// fractional scale what the compositor prefers for a surface (180 for 1.5). The only place
// where lengths cross between the two.
#pragma once

#include "driver/driver.h"

#include <cassert>
#include <cstdint>

namespace pm::driver::wayland {

struct SurfaceScale {
    int per_120 = 120;
    // Buffers at the device size, buffer scale 1, a viewport to the logical size; otherwise the
    // buffer scale is the whole scale.
    bool fractional = false;

    static SurfaceScale whole(int scale) { return SurfaceScale{120 * scale, false}; }
    static SurfaceScale preferred(int per_120) { return SurfaceScale{per_120, true}; }

    bool operator==(const SurfaceScale&) const = default;

    int dots_per_inch() const { return divide_rounded(std::int64_t{plain_dpi} * per_120, 120); }
    int buffer_scale() const { return fractional ? 1 : per_120 / 120; }

    // Logical to device: halfway rounds away from zero, as the fractional-scale protocol asks
    // of a toplevel's buffer.
    int to_device(int logical) const {
        return divide_rounded(std::int64_t{logical} * per_120, 120);
    }
    double to_device(double logical) const { return logical * per_120 / 120.0; }
    // The fewest logical units whose device length holds `device`, so that nothing of ours is
    // cut off; a length that came from logical units goes back to the same units.
    int length_to_logical(int device) const {
        assert(device >= 0 && "length_to_logical: a length is not negative");
        int logical = static_cast<int>((std::int64_t{device} * 120 + per_120 - 1) / per_120);
        while (logical > 0 && to_device(logical - 1) >= device)
            --logical;
        return logical;
    }
    // The logical unit a device position falls in.
    int position_to_logical(int device) const {
        const std::int64_t scaled = std::int64_t{device} * 120;
        return static_cast<int>(scaled >= 0 ? scaled / per_120
                                            : -((-scaled + per_120 - 1) / per_120));
    }
    // The buffer that shows a picture of `device` pixels: whole logical units of it, the
    // picture's last column or row repeated into the rest.
    int buffer_length(int device) const { return to_device(length_to_logical(device)); }

    Rect to_logical(const Rect& device) const {
        return Rect{position_to_logical(device.x), position_to_logical(device.y),
                    length_to_logical(device.width), length_to_logical(device.height)};
    }

  private:
    static int divide_rounded(std::int64_t numerator, std::int64_t denominator) {
        const std::int64_t half = denominator / 2;
        return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator
                                               : -((-numerator + half) / denominator));
    }
};

} // namespace pm::driver::wayland

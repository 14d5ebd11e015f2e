/*
 * Scales the plain density by the device pixel ratio and the pointer's growth, counting a ratio
 * not above zero as 1.
 */
#include "driver/web/web_density.h"

#include <cmath>

#include "driver/driver.h"

namespace pm::driver::web {

int page_density(double device_pixel_ratio, bool coarse_pointer) {
    const double ratio = device_pixel_ratio > 0 ? device_pixel_ratio : 1;
    const double growth = coarse_pointer ? 1.4 : 1;
    return static_cast<int>(std::lround(plain_dpi * ratio * growth));
}

} // namespace pm::driver::web

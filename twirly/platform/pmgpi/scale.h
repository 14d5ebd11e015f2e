// Device pixels per window pixel, the one place that sets the size of the whole picture.
#pragma once

namespace pm {
inline constexpr int scale = 1;
}

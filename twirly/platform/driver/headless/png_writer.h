// PNG files of framebuffers, written without an image library: 8-bit RGB, the image data in
// stored (uncompressed) deflate blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace pm::driver {

std::vector<std::uint8_t> encode_png(const Framebuffer& framebuffer);
bool write_png(const Framebuffer& framebuffer, const std::string& path, std::string& error);

} // namespace pm::driver

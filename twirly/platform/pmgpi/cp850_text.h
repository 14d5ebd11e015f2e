// Code page 850 text, the encoding of resource and program texts, decoded for drawing with
// the shared table of cp850.h.
#pragma once

#include <string>
#include <string_view>

namespace pm::gpi {

std::u32string decode_cp850(std::string_view text);

} // namespace pm::gpi

// Code page 850 text, the encoding of resource and program texts, decoded to Unicode or UTF-8
// with the shared table of cp850.h.
#pragma once

#include <string>
#include <string_view>

namespace pm::gpi {

char32_t cp850_to_unicode(unsigned char byte);
std::u32string decode_cp850(std::string_view text);
// For host window titles and anything else that wants UTF-8.
std::string cp850_to_utf8(std::string_view text);

} // namespace pm::gpi

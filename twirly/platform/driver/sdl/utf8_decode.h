// UTF-8 text from the host, one code point at a time.
#pragma once

#include <string_view>
#include <vector>

namespace pm::driver::sdl {

// The characters of `utf8`. A malformed or overlong sequence, a surrogate or a value past
// U+10FFFF becomes one U+FFFD for its first byte, and decoding goes on after that byte.
std::vector<char32_t> decode_utf8(std::string_view utf8);

} // namespace pm::driver::sdl

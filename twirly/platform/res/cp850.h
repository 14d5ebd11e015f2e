// Code page 850, the code page of resource texts, to and from UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pm::res {

// The Unicode character that a code page 850 byte stands for.
char32_t cp850_to_unicode(unsigned char byte);
// The code page 850 byte for a Unicode character, if the code page holds it.
std::optional<unsigned char> unicode_to_cp850(char32_t ch);

std::string cp850_to_utf8(std::string_view text);

struct Utf8ToCp850 {
    std::string text; // the converted text, when ok
    bool ok = false;
    std::size_t bad_offset = 0; // byte offset of the first character that failed
    char32_t bad_char = 0;      // that character, or 0 when the UTF-8 itself is malformed
};
Utf8ToCp850 utf8_to_cp850(std::string_view text);

// Decode one UTF-8 sequence at `pos`; advances `pos`. Gives nullopt (pos unchanged) for a
// malformed, overlong or surrogate sequence.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t ch);

} // namespace pm::res

#include "cp850_text.h"

#include "cp850.h"

namespace pm::gpi {

namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

char32_t cp850_to_unicode(unsigned char byte) {
    return codepage::to_unicode(byte);
}

std::u32string decode_cp850(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char c : text)
        out += cp850_to_unicode(static_cast<unsigned char>(c));
    return out;
}

std::string cp850_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text)
        append_utf8(out, cp850_to_unicode(static_cast<unsigned char>(c)));
    return out;
}

} // namespace pm::gpi

/*
 * Converts strings between code page 850 and UTF-8 by going through one Unicode character at a
 * time; the character table itself sits behind codepage::to_unicode and codepage::from_unicode.
 * Towards UTF-8 each byte becomes a character and append_utf8 encodes it, with no failure path.
 * The other way decode_utf8 moves a position along the input and unicode_to_cp850 looks for a
 * byte, so a conversion stops either at malformed input or at a character without a byte.
 */
#include "res/cp850.h"

#include "codepage850.h"

namespace pm::res {

char32_t cp850_to_unicode(unsigned char byte) {
    return codepage::to_unicode(byte);
}

std::optional<unsigned char> unicode_to_cp850(char32_t ch) {
    const int byte = codepage::from_unicode(ch);
    if (byte < 0)
        return std::nullopt;
    return static_cast<unsigned char>(byte);
}

void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        // U+00E9 comes this way: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos) {
    if (pos >= text.size())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t ch = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, ch = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, ch = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, ch = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Subtracting keeps the test free of overflow, since pos is below the size here.
    if (text.size() - pos < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        ch = (ch << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte
    // sequence must reach.
    if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return std::nullopt;
    pos += length;
    return ch;
}

std::string cp850_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        append_utf8(out, cp850_to_unicode(static_cast<unsigned char>(c)));
    return out;
}

Utf8ToCp850 utf8_to_cp850(std::string_view text) {
    Utf8ToCp850 result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const auto ch = decode_utf8(text, pos);
        if (!ch) {
            // decode_utf8 leaves pos in place on failure, so the loop must return here or it would
            // never end.
            result.bad_offset = start;
            return result;
        }
        const auto byte = unicode_to_cp850(*ch);
        if (!byte) {
            result.bad_offset = start;
            result.bad_char = *ch;
            return result;
        }
        result.text += static_cast<char>(*byte);
    }
    result.ok = true;
    return result;
}

} // namespace pm::res

/*
 * Decodes byte by byte, in order; the cast keeps bytes from 0x80 up from becoming negative where
 * char is signed.
 */
#include "cp850_text.h"

#include "codepage850.h"

namespace pm::gpi {

std::u32string decode_cp850(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char c : text)
        out += codepage::to_unicode(static_cast<unsigned char>(c));
    return out;
}

} // namespace pm::gpi

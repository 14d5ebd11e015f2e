/*
 * Checks the code page 850 conversion twice: a few characters written out by hand, then each byte
 * from 1 to 255 against iconv, in both directions.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "codepage850.h"
#include "pmgpi/cp850_text.h"

namespace pm::gpi {
namespace {

TEST(Cp850, AccentsAndSymbols) {
    EXPECT_EQ(decode_cp850("A\x82\x9C\xE1\xD5\xFF"), U"Aé£ßı\u00A0");
    // The t is no hex digit, so the escape before it ends at \x80.
    EXPECT_EQ(decode_cp850("\x80t\xE9"), U"ÇtÚ");
}

// The whole table against the C library's converter.
TEST(Cp850, AgreesWithIconv) {
    // Naming the byte order keeps iconv from writing a byte order mark, which would take up all
    // four bytes of out.
    iconv_t cd = iconv_open("UTF-32LE", "CP850");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "no CP850 converter in this C library";
    for (int byte = 1; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[4] = {};
        char* in_ptr = &in;
        char* out_ptr = reinterpret_cast<char*>(out);
        std::size_t in_left = 1, out_left = 4;
        ASSERT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
        const char32_t expected =
            out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
        EXPECT_EQ(codepage::to_unicode(static_cast<unsigned char>(byte)), expected) << byte;
        EXPECT_EQ(codepage::from_unicode(expected), byte) << byte;
    }
    iconv_close(cd);
}

} // namespace
} // namespace pm::gpi

/*
 * Checks the code page conversions by round trip, by a few fixed characters and by input that must
 * be refused with the right offset.
 */
#include <gtest/gtest.h>

#include "res/cp850.h"

using namespace pm::res;

TEST(Cp850, EveryByteRoundTripsThroughUtf8) {
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const auto back = utf8_to_cp850(cp850_to_utf8(one));
        ASSERT_TRUE(back.ok) << "byte " << b;
        EXPECT_EQ(back.text, one) << "byte " << b;
    }
}

TEST(Cp850, KnownCharacters) {
    EXPECT_EQ(cp850_to_unicode(0x82), U'\u00E9'); // é
    EXPECT_EQ(cp850_to_unicode(0x9C), U'\u00A3'); // £
    EXPECT_EQ(cp850_to_unicode(0xD5), U'\u0131'); // dotless i
    EXPECT_EQ(cp850_to_unicode(0xFF), U'\u00A0'); // no-break space
    EXPECT_EQ(utf8_to_cp850("Caf\xC3\xA9").text, "Caf\x82");
}

TEST(Cp850, ReportsTheFirstCharacterItCannotHold) {
    // The two letters take offsets 0 and 1, so the failing character starts at 2.
    const auto euro = utf8_to_cp850("ab\xE2\x82\xAC"); // U+20AC
    EXPECT_FALSE(euro.ok);
    EXPECT_EQ(euro.bad_offset, 2u);
    EXPECT_EQ(euro.bad_char, U'\u20AC');
}

TEST(Cp850, RejectsMalformedUtf8) {
    // In order: a cut-off pair, an overlong slash, a surrogate, an impossible lead byte and a
    // three-byte sequence missing its end.
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF", "\xE2\x82"}) {
        const auto r = utf8_to_cp850(std::string("x") + bad);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.bad_offset, 1u);
        EXPECT_EQ(r.bad_char, 0u);
    }
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"
#include "codepage850.h"
#include "pmgpi.h"
#include "pmgpi/font.h"
#include "pmgpi/text_metrics.h"

namespace pm::gpi::testing {
namespace {

struct Ink {
    int count = 0;
    int x_min = 1 << 30, x_max = -(1 << 30), y_min = 1 << 30, y_max = -(1 << 30);
};

Ink ink(const Canvas& canvas, int width, int height) {
    Ink result;
    for (int y = -3; y < height + 3; ++y) {
        for (int x = -3; x < width + 3; ++x) {
            if (!canvas.touched(x, y))
                continue;
            ++result.count;
            result.x_min = std::min(result.x_min, x);
            result.x_max = std::max(result.x_max, x);
            result.y_min = std::min(result.y_min, y);
            result.y_max = std::max(result.y_max, y);
        }
    }
    return result;
}

TEST(GpiQueryFontMetrics, NinePointDejaVuSans) {
    Canvas canvas(4, 4);
    FONTMETRICS metrics{};
    ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps(), sizeof metrics, &metrics));
    EXPECT_EQ(metrics.lMaxBaselineExt, 14);
    EXPECT_GE(metrics.lMaxAscender + metrics.lMaxDescender, 13);
    EXPECT_LE(metrics.lMaxAscender + metrics.lMaxDescender, 15);
    EXPECT_GE(metrics.lAveCharWidth, 6);
    EXPECT_LE(metrics.lAveCharWidth, 7);
    EXPECT_FALSE(GpiQueryFontMetrics(NULLHANDLE, sizeof metrics, &metrics));
}

// What text_ink tells is what drawing covers: the rows above and below the baseline.
TEST(TextInk, TellsTheRowsTheDrawnTextCovers) {
    // Capitals, an ascender and a descender, a sign that stands above the baseline, an accent.
    for (const char* text : {"OK", "Esc=Cancel", "Hg", "=", "\x90"}) {
        SCOPED_TRACE(text);
        Canvas canvas(120, 40);
        POINTL at{5, 15};
        ASSERT_EQ(GpiCharStringAt(canvas.hps(), &at, static_cast<LONG>(std::strlen(text)), text),
                  GPI_OK);
        const Ink drawn = ink(canvas, 120, 40);
        const auto told = text_ink(text);
        ASSERT_TRUE(told.has_value());
        EXPECT_EQ(drawn.y_max, 15 + told->above - 1);
        EXPECT_EQ(drawn.y_min, 15 - told->below);
    }
    EXPECT_FALSE(text_ink("").has_value());
    EXPECT_FALSE(text_ink(" ").has_value());
}

TEST(GpiCharStringAt, DrawsWithinItsBoxAndMovesToItsEnd) {
    const char text[] = "Twirly: Hg \x82\x9C";
    const LONG length = static_cast<LONG>(std::strlen(text));
    Canvas canvas(120, 24);
    FONTMETRICS metrics{};
    ASSERT_TRUE(GpiQueryFontMetrics(canvas.hps(), sizeof metrics, &metrics));
    const LONG width = GpiQueryTextWidth(canvas.hps(), length, text);
    EXPECT_GT(width, 10 * 4);
    EXPECT_LT(width, 10 * 10);
    EXPECT_EQ(GpiQueryTextWidth(canvas.hps(), 0, ""), 0);
    EXPECT_EQ(text_width(text), width);
    ASSERT_TRUE(font_metrics().has_value());
    EXPECT_EQ(font_metrics()->lMaxBaselineExt, metrics.lMaxBaselineExt);
    EXPECT_EQ(GpiQueryTextWidth(canvas.hps(), 2, "ab"),
              GpiQueryTextWidth(canvas.hps(), 1, "a") + GpiQueryTextWidth(canvas.hps(), 1, "b"));

    POINTL at{5, 6};
    GpiSetColor(canvas.hps(), CLR_BLUE);
    ASSERT_EQ(GpiCharStringAt(canvas.hps(), &at, length, text), GPI_OK);
    const Ink drawn = ink(canvas, 120, 24);
    EXPECT_GT(drawn.count, 60);
    // A glyph's antialiased edge may stand one pixel before the pen ('T' does).
    EXPECT_GE(drawn.x_min, at.x - 1);
    EXPECT_LE(drawn.x_max, at.x + width);
    EXPECT_LE(drawn.y_max, at.y + metrics.lMaxAscender - 1);
    EXPECT_GE(drawn.y_min, at.y - metrics.lMaxDescender);
    // 'g' reaches below the baseline; capitals stand on it and rise above half the line.
    EXPECT_LT(drawn.y_min, at.y);
    EXPECT_GT(drawn.y_max, at.y + 6);
    // Glyph stems come out in the full colour, the edges blended.
    bool full = false;
    for (int x = at.x; x <= at.x + width; ++x) {
        for (int y = at.y; y < at.y + metrics.lMaxAscender; ++y)
            full = full || canvas.has(x, y, rgb_of(CLR_BLUE));
    }
    EXPECT_TRUE(full);

    // The current position is now the end of the text: a line from it starts there.
    POINTL below{at.x + width, at.y - 5};
    GpiSetColor(canvas.hps(), CLR_RED);
    GpiLine(canvas.hps(), &below);
    EXPECT_EQ(canvas.at(at.x + width, at.y - 5), rgb_of(CLR_RED));
    EXPECT_EQ(canvas.at(at.x + width, at.y - 4), rgb_of(CLR_RED));
}

// A capital stands on the point's row; nothing of it lies below.
TEST(GpiCharStringAt, BaselineIsThePointsRow) {
    Canvas canvas(20, 20);
    POINTL at{4, 5};
    ASSERT_EQ(GpiCharStringAt(canvas.hps(), &at, 1, "H"), GPI_OK);
    const Ink drawn = ink(canvas, 20, 20);
    EXPECT_EQ(drawn.y_min, at.y);
    EXPECT_GE(drawn.y_max, at.y + 7); // cap height of 9-point type at 96 dpi: 9 pixels
    EXPECT_LE(drawn.y_max, at.y + 9);
    EXPECT_GE(drawn.x_min, at.x);
}

TEST(GpiCharStringAt, SamePixelsEveryTime) {
    auto render = [] {
        Canvas canvas(60, 20);
        POINTL at{2, 5};
        GpiCharStringAt(canvas.hps(), &at, 9, "~Options\xF5");
        return canvas.framebuffer().pixels;
    };
    const std::vector<std::uint32_t> first = render();
    EXPECT_EQ(render(), first);
}

TEST(GpiCharStringAt, BadArgumentsDrawNothing) {
    Canvas canvas(20, 20);
    POINTL at{2, 5};
    EXPECT_EQ(GpiCharStringAt(canvas.hps(), &at, -1, "x"), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(canvas.hps(), nullptr, 1, "x"), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(canvas.hps(), &at, 1, nullptr), GPI_ERROR);
    EXPECT_EQ(ink(canvas, 20, 20).count, 0);
    // Control characters take no room.
    EXPECT_EQ(GpiQueryTextWidth(canvas.hps(), 3, "a\tb"), GpiQueryTextWidth(canvas.hps(), 2, "ab"));
}

// FreeType reads FREETYPE_PROPERTIES when a library starts; the glyphs must not change.
TEST(Font, IgnoresFreetypeProperties) {
    auto glyphs = [] {
        std::unique_ptr<Font> font = Font::built_in(9, 96);
        EXPECT_NE(font, nullptr);
        std::vector<std::uint8_t> all;
        if (font == nullptr)
            return all;
        for (char32_t ch : std::u32string(U"AaWmg09é")) {
            const Glyph* g = font->glyph(ch);
            EXPECT_NE(g, nullptr);
            all.insert(all.end(),
                       {static_cast<std::uint8_t>(g->left), static_cast<std::uint8_t>(g->top),
                        static_cast<std::uint8_t>(g->advance)});
            all.insert(all.end(), g->coverage.begin(), g->coverage.end());
        }
        return all;
    };
    const char* saved = std::getenv("FREETYPE_PROPERTIES");
    const std::string previous = saved == nullptr ? "" : saved;
    ::unsetenv("FREETYPE_PROPERTIES");
    const auto plain = glyphs();
    ::setenv("FREETYPE_PROPERTIES", "truetype:interpreter-version=35", 1);
    const auto v35 = glyphs();
    if (saved != nullptr)
        ::setenv("FREETYPE_PROPERTIES", previous.c_str(), 1);
    else
        ::unsetenv("FREETYPE_PROPERTIES");
    EXPECT_EQ(v35, plain);
}

bool same_glyph(const Glyph& a, const Glyph& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.rows == b.rows &&
           a.advance == b.advance && a.coverage == b.coverage;
}

// The built-in font is the whole font cut down: every character of the code page, and the
// missing-glyph box for any other, must come out as the whole font draws them, hinting and
// all, at every density.
TEST(Font, BuiltInDrawsAsTheWholeFont) {
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(::testing::Message() << dpi << " dpi");
        std::unique_ptr<Font> whole = Font::from_file(PM_BUILT_IN_FONT_SOURCE, 9, dpi);
        std::unique_ptr<Font> built_in = Font::built_in(9, dpi);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(built_in, nullptr);
        EXPECT_EQ(built_in->metrics().ascender, whole->metrics().ascender);
        EXPECT_EQ(built_in->metrics().descender, whole->metrics().descender);
        EXPECT_EQ(built_in->metrics().line_height, whole->metrics().line_height);
        EXPECT_EQ(built_in->metrics().average_width, whole->metrics().average_width);
        int differing = 0;
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t ch = codepage::to_unicode(static_cast<std::uint8_t>(byte));
            const Glyph* want = whole->glyph(ch);
            const Glyph* have = built_in->glyph(ch);
            ASSERT_NE(want, nullptr) << "byte " << byte;
            ASSERT_NE(have, nullptr) << "byte " << byte;
            if (!same_glyph(*have, *want)) {
                ADD_FAILURE() << "byte " << byte << " (U+" << std::hex << unsigned(ch) << std::dec
                              << ") differs from the whole font's";
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0);
        const Glyph* missing = built_in->glyph(U'\uFFFF');
        ASSERT_NE(missing, nullptr);
        EXPECT_GT(std::count_if(missing->coverage.begin(), missing->coverage.end(),
                                [](std::uint8_t c) { return c > 0; }),
                  0)
            << "the missing-glyph box is drawn";
        EXPECT_TRUE(same_glyph(*missing, *whole->glyph(U'\uFFFF')));
    }
}

} // namespace
} // namespace pm::gpi::testing

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "canvas.h"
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
        std::unique_ptr<Font> font = Font::load("DejaVu Sans", 9, 96);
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

TEST(Font, UnknownPatternStillFindsAFontOrNone) {
    // fontconfig substitutes for a family it lacks; a load either works or says null.
    std::unique_ptr<Font> font = Font::load("No Such Family Anywhere", 9, 96);
    if (font != nullptr) {
        EXPECT_FALSE(font->file().empty());
    }
}

// Exit status 0 if, with fontconfig configured to know no fonts, text draws nothing and every
// text function fails.
int text_without_fonts(const std::string& config) {
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    Canvas canvas(40, 20);
    POINTL at{2, 5};
    FONTMETRICS metrics{};
    const bool refused = GpiCharStringAt(canvas.hps(), &at, 3, "abc") == GPI_ERROR &&
                         GpiQueryTextWidth(canvas.hps(), 3, "abc") == GPI_ERROR &&
                         !GpiQueryFontMetrics(canvas.hps(), sizeof metrics, &metrics) &&
                         ink(canvas, 40, 20).count == 0 && !text_width("abc") && !font_metrics();
    return refused ? 0 : 1;
}

// The font is loaded once per process, so this runs in a fresh one.
TEST(GpiCharStringAtDeathTest, NoFontDrawsNothingAndFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string config = ::testing::TempDir() + "pm_gpi_no_fonts.conf";
    {
        std::ofstream out(config);
        out << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    }
    EXPECT_EXIT(std::exit(text_without_fonts(config)), ::testing::ExitedWithCode(0), "");
    std::remove(config.c_str());
}

} // namespace
} // namespace pm::gpi::testing

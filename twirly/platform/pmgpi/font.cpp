/*
 * Finds a font file through fontconfig, opens it with FreeType and turns characters into cached
 * coverage bitmaps. The shared font starts as the built-in face unless settle_shared() has already
 * run; settle_shared() later puts the configured font in its place and reports whether earlier
 * drawing is out of date. The wanted density is stored apart from the font and applied when
 * Font::shared() is next called. A change of density empties the glyph cache and a settled font
 * replaces the old object, so pointers to fonts and glyphs should be fetched anew for each piece
 * of work.
 */
#include "font.h"

#ifndef PM_FONT_BUILT_IN_ONLY
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_DRIVER_H
#include FT_TRUETYPE_TABLES_H

#include "driver/driver.h"

namespace pm::gpi {

namespace {

constexpr const char* default_pattern = "DejaVu Sans";
constexpr int default_points = 9;

// DejaVu Sans cut to code page 850, compiled into the program: the browser's one font, and
// the font of last resort where fontconfig offers none that FreeType can load.
extern "C" const unsigned char pm_embedded_font[];
extern "C" const unsigned long pm_embedded_font_size;

#ifndef PM_FONT_BUILT_IN_ONLY
// What FcInitLoadConfigAndFonts makes, without its parse of every template in fontconfig's
// folder of available configurations (only to list them), which is half its time. A
// configuration that does not read leaves the program to its built-in font.
FcConfig* load_font_configuration() {
    FcConfig* config = FcConfigCreate();
    // The parse comes first because it collects the font directories that FcConfigBuildFonts then
    // scans. A failure of either destroys the configuration here, so the caller has something to
    // release only when the result is not null.
    if (config != nullptr &&
        (!FcConfigParseAndLoad(config, nullptr, FcTrue) || !FcConfigBuildFonts(config))) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// An empty result stands for a missing configuration, a pattern that does not parse and a search
// without a match alike. from_file() refuses an empty name, which sends load() on to the built-in
// font.
std::string find_font_file(const std::string& pattern) {
    // A private configuration, so nothing of fontconfig stays behind once the file is known.
    FcConfig* config = load_font_configuration();
    if (config == nullptr)
        return {};
    std::string file;
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (query != nullptr) {
        // FcFontMatch expects both substitutions to have been made: first the rules of the
        // configuration, then defaults for properties the pattern still leaves open.
        FcConfigSubstitute(config, query, FcMatchPattern);
        FcDefaultSubstitute(query);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, query, &result);
        if (match != nullptr) {
            FcChar8* path = nullptr;
            // The path belongs to the match, so it is copied into the string before the match is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(query);
    }
    FcConfigDestroy(config);
    return file;
}
#endif

// FreeType's 26.6 values count 64ths of a pixel. Adding 32, half a pixel, before the shift rounds
// to the nearest: 100 is about 1.56 pixels, and (100 + 32) >> 6 gives 2.
int round_26_6(FT_Pos value) {
    return static_cast<int>((value + 32) >> 6);
}

} // namespace

// Owns one library and the face opened in it. The face is released first, because closing the
// library also frees its faces. The null checks let an object be destroyed after only part of the
// start-up succeeded.
struct Font::FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

namespace {

// The density asked for, which can be set before any font exists. It may differ from the font's
// own dpi() until the next Font::shared().
int& shared_dpi() {
    static int dpi = driver::plain_dpi;
    return dpi;
}

bool& shared_settled() {
    static bool settled = false;
    return settled;
}

// `loaded` is separate from the pointer so that a failed load is remembered: a null font stays
// null and is not tried again on each call.
std::unique_ptr<Font>& shared_font() {
    static std::unique_ptr<Font> font;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        // The built-in face is DejaVu Sans, the default pattern's usual choice: the first
        // picture mostly needs nothing else (see settle_shared).
        font = shared_settled() ? Font::load(default_pattern, default_points, shared_dpi())
                                : Font::built_in(default_points, shared_dpi());
    }
    return font;
}

// Two characters that could not be rendered count as equal; one that renders in only one of the
// fonts counts as different.
bool same_glyph(const Glyph* a, const Glyph* b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->left == b->left && a->top == b->top && a->width == b->width && a->rows == b->rows &&
           a->advance == b->advance && a->coverage == b->coverage;
}

} // namespace

// If the new density is refused the font keeps its old one, so the two values still differ and the
// next call tries again.
Font* Font::shared() {
    const std::unique_ptr<Font>& font = shared_font();
    if (font != nullptr && font->dpi() != shared_dpi() && !font->set_dpi(shared_dpi()))
        return nullptr;
    return font.get();
}

bool Font::settle_shared() {
    if (shared_settled())
        return false;
    // Set before shared_font() is called: if no font has been loaded yet, that call loads the
    // configured one directly, and since nothing was drawn before, the answer is false.
    shared_settled() = true;
#ifdef PM_FONT_BUILT_IN_ONLY
    return false;
#else
    std::unique_ptr<Font>& font = shared_font();
    if (font == nullptr || font->file() != built_in_name)
        return false;
    // Loaded at the density of the present font, not the one last asked for, so that the
    // comparison below is between glyphs of the same size.
    std::unique_ptr<Font> configured = load(default_pattern, default_points, font->dpi());
    if (configured == nullptr || configured->file() == built_in_name)
        return false;
    // Must come before the move, which destroys the old font together with the glyphs being
    // compared.
    const bool same = font->draws_as_so_far(*configured);
    font = std::move(configured);
    return !same;
#endif
}

// Only characters already in this font's cache are compared, so the cost follows what was drawn.
// `other` is not const because it renders and caches each of them on the way.
bool Font::draws_as_so_far(Font& other) const {
    const DeviceFontMetrics& a = m_metrics;
    const DeviceFontMetrics& b = other.metrics();
    if (a.ascender != b.ascender || a.descender != b.descender || a.line_height != b.line_height ||
        a.average_width != b.average_width)
        return false;
    for (const auto& [ch, glyph] : m_glyphs)
        if (!same_glyph(glyph.get(), other.glyph(ch)))
            return false;
    return true;
}

void Font::set_shared_dpi(int dpi) {
    shared_dpi() = dpi;
}

namespace {

// A FreeType library for one face.
std::unique_ptr<Font::FreeType> start_freetype() {
    auto freetype = std::make_unique<Font::FreeType>();
    if (FT_Init_FreeType(&freetype->library) != 0)
        return nullptr;
    // FT_Init_FreeType reads FREETYPE_PROPERTIES; the hinting is fixed here so the pixels
    // do not depend on the environment.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
    FT_Property_Set(freetype->library, "truetype", "interpreter-version", &interpreter);
    return freetype;
}

} // namespace

std::unique_ptr<Font> Font::load(const std::string& pattern, int points, int dpi) {
#ifdef PM_FONT_BUILT_IN_ONLY
    (void)pattern;
#else
    if (std::unique_ptr<Font> font = from_file(find_font_file(pattern), points, dpi))
        return font;
#endif
    return built_in(points, dpi);
}

std::unique_ptr<Font> Font::from_file(const std::string& file, int points, int dpi) {
    std::unique_ptr<FreeType> freetype = start_freetype();
    if (file.empty() || freetype == nullptr ||
        FT_New_Face(freetype->library, file.c_str(), 0, &freetype->face) != 0)
        return nullptr;
    // The font takes over the library and face, so if the density is refused both go with it.
    auto font = std::make_unique<Font>(Passkey{}, std::move(freetype), file, points);
    if (!font->set_dpi(dpi))
        return nullptr;
    return font;
}

// FreeType does not copy the bytes of a memory face, so they must outlive it; the embedded array
// lasts as long as the program.
std::unique_ptr<Font> Font::built_in(int points, int dpi) {
    std::unique_ptr<FreeType> freetype = start_freetype();
    if (freetype == nullptr ||
        FT_New_Memory_Face(freetype->library, pm_embedded_font,
                           static_cast<FT_Long>(pm_embedded_font_size), 0, &freetype->face) != 0)
        return nullptr;
    auto font = std::make_unique<Font>(Passkey{}, std::move(freetype), built_in_name, points);
    if (!font->set_dpi(dpi))
        return nullptr;
    return font;
}

// Leaves the font without size or metrics; both factories call set_dpi() before they hand it out.
Font::Font(Passkey, std::unique_ptr<FreeType> freetype, std::string file, int points)
    : m_freetype(std::move(freetype)), m_file(std::move(file)), m_points(points) {}

bool Font::set_dpi(int dpi) {
    const FT_Face face = m_freetype->face;
    // The size is in 64ths of a point and a width of 0 means the same as the height. 9 points at
    // 96 dpi make 9 * 96 / 72 = 12 pixels to the em. On failure the density, metrics and cached
    // glyphs stay as they were.
    if (FT_Set_Char_Size(face, 0, m_points * 64, dpi, dpi) != 0)
        return false;
    m_dpi = dpi;
    // Cached bitmaps belong to the old size. They go before the metrics are worked out, because
    // the fallback below may call glyph() and must not find an old 'x'.
    m_glyphs.clear();
    m_metrics = DeviceFontMetrics{};
    const FT_Size_Metrics& size = face->size->metrics;
    m_metrics.ascender = round_26_6(size.ascender);
    // FreeType gives the descender as negative below the baseline: -180 rounds to -3 and is stored
    // as 3.
    m_metrics.descender = -round_26_6(size.descender);
    m_metrics.line_height = round_26_6(size.height);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The average is in font units and is scaled to pixels, with half an em added to round: 1000
    // units of 2048 at 12 pixels give (12000 + 1024) / 2048 = 6. A font without a usable value
    // takes the advance of 'x'.
    if (os2 != nullptr && os2->xAvgCharWidth > 0 && face->units_per_EM > 0) {
        m_metrics.average_width =
            (os2->xAvgCharWidth * size.x_ppem + face->units_per_EM / 2) / face->units_per_EM;
    } else if (const Glyph* x = glyph(U'x')) {
        m_metrics.average_width = x->advance;
    }
    return true;
}

Font::~Font() = default;

// A failure is cached as null, so it is not tried again at this size. The glyphs are held by
// pointer, so a returned one stays put while the cache grows, until set_dpi() or the end of the
// font.
const Glyph* Font::glyph(char32_t ch) {
    if (auto found = m_glyphs.find(ch); found != m_glyphs.end())
        return found->second.get();
    const FT_Face face = m_freetype->face;
    std::unique_ptr<Glyph> glyph;
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph = std::make_unique<Glyph>();
        glyph->left = slot->bitmap_left;
        glyph->top = slot->bitmap_top;
        glyph->advance = round_26_6(slot->advance.x);
        // A bitmap in another pixel mode is not copied; such a glyph still moves the pen but has
        // no coverage to draw.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            glyph->width = static_cast<int>(bitmap.width);
            glyph->rows = static_cast<int>(bitmap.rows);
            glyph->coverage.resize(static_cast<std::size_t>(glyph->width) * glyph->rows);
            for (int r = 0; r < glyph->rows; ++r) {
                // The source rows are `pitch` bytes apart, which can be more than the width;
                // copying row by row packs them without padding.
                const unsigned char* src =
                    bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
                std::copy(src, src + glyph->width,
                          glyph->coverage.begin() + static_cast<std::ptrdiff_t>(r) * glyph->width);
            }
        }
    }
    return m_glyphs.emplace(ch, std::move(glyph)).first->second.get();
}

} // namespace pm::gpi

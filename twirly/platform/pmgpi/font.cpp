/*
 * Loads a face through FreeType and hands out its metrics and rasterised glyphs in whole device
 * pixels. Both factories start a private FreeType library, open the face in it and return the Font
 * once set_dpi has given it a size, so glyph() never meets an unsized face. The size at one
 * density fixes both metrics and bitmaps; a change of density therefore empties the glyph cache
 * and measures anew.
 */
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_DRIVER_H
#include FT_TRUETYPE_TABLES_H

#include "driver/driver.h"

namespace pm::gpi {

namespace {

constexpr int default_points = 9;

// DejaVu Sans cut to code page 850, compiled into the program.
extern "C" const unsigned char pm_embedded_font[];
extern "C" const unsigned long pm_embedded_font_size;

// FreeType's 26.6 numbers count 64ths of a pixel; adding 32 before the shift rounds to the
// nearest: 100 (1.56 pixels) gives 132 >> 6 = 2.
int round_26_6(FT_Pos value) {
    return static_cast<int>((value + 32) >> 6);
}

} // namespace

struct Font::FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        // The face goes first, because closing the library also frees the faces still open in it.
        // Either is null when loading stopped half-way.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

Font* Font::shared() {
    // Initialised once, so a failed load stays null and is not tried again.
    static const std::unique_ptr<Font> font = built_in(default_points, driver::plain_dpi);
    return font.get();
}

void Font::set_shared_dpi(int dpi) {
    if (Font* font = shared(); font != nullptr && font->dpi() != dpi)
        font->set_dpi(dpi);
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

std::unique_ptr<Font> Font::from_file(const std::string& file, int points, int dpi) {
    std::unique_ptr<FreeType> freetype = start_freetype();
    if (file.empty() || freetype == nullptr ||
        FT_New_Face(freetype->library, file.c_str(), 0, &freetype->face) != 0)
        return nullptr;
    auto font = std::make_unique<Font>(Passkey{}, std::move(freetype), points);
    if (!font->set_dpi(dpi))
        return nullptr;
    return font;
}

std::unique_ptr<Font> Font::built_in(int points, int dpi) {
    std::unique_ptr<FreeType> freetype = start_freetype();
    if (freetype == nullptr ||
        FT_New_Memory_Face(freetype->library, pm_embedded_font,
                           static_cast<FT_Long>(pm_embedded_font_size), 0, &freetype->face) != 0)
        return nullptr;
    auto font = std::make_unique<Font>(Passkey{}, std::move(freetype), points);
    if (!font->set_dpi(dpi))
        return nullptr;
    return font;
}

Font::Font(Passkey, std::unique_ptr<FreeType> freetype, int points)
    : m_freetype(std::move(freetype)), m_points(points) {}

bool Font::set_dpi(int dpi) {
    const FT_Face face = m_freetype->face;
    // The size is in 64ths of a point: 9 points are 576, which at 96 dpi make 9 * 96 / 72 = 12
    // pixels per em. Width 0 means the same as the height.
    if (FT_Set_Char_Size(face, 0, m_points * 64, dpi, dpi) != 0)
        return false;
    m_dpi = dpi;
    // The cached bitmaps have the old size. Pointers handed out by glyph() end here.
    m_glyphs.clear();
    m_metrics = DeviceFontMetrics{};
    const FT_Size_Metrics& size = face->size->metrics;
    m_metrics.ascender = round_26_6(size.ascender);
    // FreeType counts a descender below the baseline as negative; the sign is turned.
    m_metrics.descender = -round_26_6(size.descender);
    m_metrics.line_height = round_26_6(size.height);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->xAvgCharWidth > 0 && face->units_per_EM > 0) {
        // From font units to pixels, rounded to nearest by the added half em: 1000 units of a
        // 2048-unit em at 12 pixels give (12000 + 1024) / 2048 = 6.
        m_metrics.average_width =
            (os2->xAvgCharWidth * size.x_ppem + face->units_per_EM / 2) / face->units_per_EM;
    } else if (const Glyph* x = glyph(U'x')) {
        m_metrics.average_width = x->advance;
    }
    return true;
}

Font::~Font() = default;

const Glyph* Font::glyph(char32_t ch) {
    // A character that failed to render is cached as null too, so it is not tried again.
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
        // A bitmap of another pixel mode leaves the coverage empty, but the glyph still moves the
        // pen.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            glyph->width = static_cast<int>(bitmap.width);
            glyph->rows = static_cast<int>(bitmap.rows);
            glyph->coverage.resize(static_cast<std::size_t>(glyph->width) * glyph->rows);
            for (int r = 0; r < glyph->rows; ++r) {
                // Rows lie pitch bytes apart, which may be more than the width, so they are copied
                // one by one into a tight array.
                const unsigned char* src =
                    bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
                std::copy(src, src + glyph->width,
                          glyph->coverage.begin() + static_cast<std::ptrdiff_t>(r) * glyph->width);
            }
        }
    }
    // The map owns glyphs through pointers, so a returned glyph stays put when the map grows.
    return m_glyphs.emplace(ch, std::move(glyph)).first->second.get();
}

} // namespace pm::gpi

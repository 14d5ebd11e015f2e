// GpiCharStringAt, GpiQueryTextWidth, GpiQueryFontMetrics.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "cp850_text.h"
#include "font.h"
#include "pmgpi.h"
#include "ps_state.h"
#include "raster.h"
#include "text_metrics.h"

namespace {

using pm::gpi::Font;
using pm::gpi::Glyph;

// Control characters take no room and draw nothing.
bool is_control(char32_t ch) {
    return ch < 0x20 || ch == 0x7F;
}

// Skips the same characters as GpiCharStringAt and adds the same advances, so the width equals the
// distance the pen moves there. Kerning is applied in neither.
LONG measure(Font& font, std::u32string_view text) {
    std::int64_t width = 0;
    for (char32_t ch : text) {
        if (is_control(ch))
            continue;
        if (const Glyph* glyph = font.glyph(ch))
            width += glyph->advance;
    }
    return static_cast<LONG>(width);
}

// Cuts the glyph's columns and rows to the area before the loops, which keeps every pixel within
// what blend_device_pixel requires. With the area starting at x = 10 and the glyph at x0 = 8,
// c_begin is 2; a glyph wholly outside gets an empty range and draws nothing.
void draw_glyph(pm::gpi::PresentationSpace& ps, const pm::driver::Rect& area, const Glyph& glyph,
                std::int64_t pen, std::int64_t baseline) {
    const std::int64_t x0 = pen + glyph.left;
    // With the baseline at 20 and a top of 9 the first row is 11, so the glyph's ninth row is 19,
    // the last one above the baseline.
    const std::int64_t y0 = baseline - glyph.top;
    const std::int64_t area_right = std::int64_t{area.x} + area.width;
    const std::int64_t area_bottom = std::int64_t{area.y} + area.height;
    const std::int64_t c_begin = std::max<std::int64_t>(0, area.x - x0);
    const std::int64_t c_end = std::min<std::int64_t>(glyph.width, area_right - x0);
    const std::int64_t r_begin = std::max<std::int64_t>(0, area.y - y0);
    const std::int64_t r_end = std::min<std::int64_t>(glyph.rows, area_bottom - y0);
    for (std::int64_t r = r_begin; r < r_end; ++r) {
        const std::uint8_t* row = glyph.coverage.data() + r * glyph.width;
        for (std::int64_t c = c_begin; c < c_end; ++c) {
            if (row[c] != 0)
                pm::gpi::blend_device_pixel(ps, static_cast<int>(x0 + c), static_cast<int>(y0 + r),
                                            row[c]);
        }
    }
}

} // namespace

LONG GpiCharStringAt(HPS hps, PPOINTL point, LONG count, PCSZ text) {
    pm::gpi::PresentationSpace* ps = pm::gpi::find_ps(hps);
    if (ps == nullptr || point == nullptr || count < 0 || (count > 0 && text == nullptr))
        return GPI_ERROR;
    Font* font = Font::shared();
    if (font == nullptr)
        return GPI_ERROR;
    // The count decides the length, not a terminating NUL. A null text is allowed with a count of
    // 0 and becomes an empty string, since a string_view must not be read through null.
    const std::u32string unicode = pm::gpi::decode_cp850(
        std::string_view(text == nullptr ? "" : text, static_cast<std::size_t>(count)));
    const pm::driver::Rect area = pm::gpi::drawable(*ps);
    const pm::DevicePoint origin = pm::gpi::to_device(*ps, point->x, point->y);
    // The baseline runs along the bottom edge of the point's row.
    const std::int64_t baseline = origin.y + 1;
    std::int64_t pen = origin.x;
    for (char32_t ch : unicode) {
        if (is_control(ch))
            continue;
        const Glyph* glyph = font->glyph(ch);
        if (glyph == nullptr)
            continue;
        // With nothing drawable the pen still moves, so the current position ends up the same as
        // for visible text.
        if (!area.empty())
            draw_glyph(*ps, area, *glyph, pen, baseline);
        pen += glyph->advance;
    }
    // The pen's travel in device pixels is added as it is, one window pixel being one device
    // pixel.
    ps->position = {static_cast<LONG>(point->x + (pen - origin.x)), point->y};
    return GPI_OK;
}

namespace pm::gpi {

std::optional<LONG> text_width(std::string_view cp850) {
    Font* font = Font::shared();
    if (font == nullptr)
        return std::nullopt;
    return measure(*font, decode_cp850(cp850));
}

// Takes the largest reach of the glyphs on either side of the baseline. A glyph of top 9 and 9
// rows gives above 9, below 0; one of top 6 and 4 rows stands clear of the baseline and gives
// below -2.
std::optional<TextInk> text_ink(std::string_view cp850) {
    Font* font = Font::shared();
    if (font == nullptr)
        return std::nullopt;
    std::optional<TextInk> ink;
    for (char32_t ch : decode_cp850(cp850)) {
        const Glyph* glyph = is_control(ch) ? nullptr : font->glyph(ch);
        // Blank glyphs such as the space must not count: their below of 0 would hide a negative
        // one.
        if (glyph == nullptr || glyph->rows == 0 || glyph->width == 0)
            continue;
        const TextInk of_glyph{glyph->top, glyph->rows - glyph->top};
        ink = ink ? TextInk{std::max(ink->above, of_glyph.above),
                            std::max(ink->below, of_glyph.below)}
                  : of_glyph;
    }
    return ink;
}

std::optional<FONTMETRICS> font_metrics() {
    Font* font = Font::shared();
    if (font == nullptr)
        return std::nullopt;
    const DeviceFontMetrics& device = font->metrics();
    return FONTMETRICS{static_cast<LONG>(device.ascender), static_cast<LONG>(device.descender),
                       static_cast<LONG>(device.line_height),
                       static_cast<LONG>(device.average_width)};
}

void set_font_dpi(int dpi) {
    Font::set_shared_dpi(dpi);
}

} // namespace pm::gpi

LONG GpiQueryTextWidth(HPS hps, LONG count, PCSZ text) {
    if (pm::gpi::find_ps(hps) == nullptr || count < 0 || (count > 0 && text == nullptr))
        return GPI_ERROR;
    const std::optional<LONG> width = pm::gpi::text_width(
        std::string_view(text == nullptr ? "" : text, static_cast<std::size_t>(count)));
    return width.value_or(GPI_ERROR);
}

BOOL GpiQueryFontMetrics(HPS hps, LONG size, PFONTMETRICS metrics) {
    if (pm::gpi::find_ps(hps) == nullptr || size < 0 || (size > 0 && metrics == nullptr))
        return FALSE;
    const std::optional<FONTMETRICS> all = pm::gpi::font_metrics();
    if (!all)
        return FALSE;
    // The caller's size limits the copy: a shorter structure gets the leading fields, a longer one
    // keeps its tail untouched, and size 0 merely asks whether there are metrics.
    if (size > 0)
        std::memcpy(metrics, &*all,
                    std::min<std::size_t>(static_cast<std::size_t>(size), sizeof *all));
    return TRUE;
}

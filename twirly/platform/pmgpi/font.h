// The one font all text is drawn in: DejaVu Sans cut to code page 850 and compiled into the
// program, rasterised by FreeType at the device size, glyphs cached as they are first drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pm::gpi {

struct Glyph {
    int left = 0;                       // device pixels from the pen to the first column
    int top = 0;                        // device rows from the top row down to the baseline
    int width = 0;                      // columns of coverage
    int rows = 0;                       // rows of coverage
    int advance = 0;                    // device pixels the pen moves
    std::vector<std::uint8_t> coverage; // rows * width, 0 to 255, top row first
};

struct DeviceFontMetrics {
    int ascender = 0;  // device pixels above the baseline
    int descender = 0; // device pixels below the baseline, positive
    int line_height = 0;
    int average_width = 0;
};

class Font {
  public:
    // The built-in font of every presentation space, loaded on first use; null if FreeType
    // cannot load it.
    static Font* shared();

    // The density the shared font is drawn at from now on (it keeps it, as its size): text is
    // always rendered at the device's resolution, never enlarged afterwards.
    static void set_shared_dpi(int dpi);

    // DejaVu Sans with the characters of code page 850, compiled into the program.
    static std::unique_ptr<Font> built_in(int points, int dpi);
    // The font in `file`, rasterised as the built-in one is (the whole font it is cut from
    // must draw the same); null if FreeType cannot load it.
    static std::unique_ptr<Font> from_file(const std::string& file, int points, int dpi);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int dpi() const { return m_dpi; }
    // The same face and size in points at another density; false if FreeType refuses it.
    bool set_dpi(int dpi);
    const DeviceFontMetrics& metrics() const { return m_metrics; }
    // Null when the font cannot render the character; a character it lacks gives its
    // missing-glyph box.
    const Glyph* glyph(char32_t ch);

    struct FreeType;
    class Passkey {
        friend class Font;
        Passkey() = default;
    };
    Font(Passkey, std::unique_ptr<FreeType> freetype, int points);

  private:
    std::unique_ptr<FreeType> m_freetype;
    int m_points = 0;
    int m_dpi = 0;
    DeviceFontMetrics m_metrics;
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> m_glyphs;
};

} // namespace pm::gpi

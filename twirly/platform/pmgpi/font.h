// The one font all text is drawn in: found through fontconfig, rasterised by FreeType at the
// device size, glyphs cached as they are first drawn.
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
    // The font of every presentation space, loaded on first use; null if none was found.
    // Until settle_shared() it is the built-in face, so that the first picture does not wait
    // for fontconfig's reading of the whole configuration.
    static Font* shared();
    // The shared font becomes the one the user's configuration selects (as load() finds it).
    // True when that draws differently from what was drawn until now: different metrics, or
    // any glyph drawn so far different; everything laid out and drawn must then be done
    // again. Later calls do nothing and return false.
    static bool settle_shared();

    // The density the shared font is drawn at from its next use on: text is always rendered
    // at the device's resolution, never enlarged afterwards.
    static void set_shared_dpi(int dpi);

    // `pattern` is a fontconfig pattern such as "DejaVu Sans". The font fontconfig picks for
    // it; the built-in font when it picks none or one that FreeType cannot load.
    static std::unique_ptr<Font> load(const std::string& pattern, int points, int dpi);
    // The font in `file`; null if FreeType cannot load it.
    static std::unique_ptr<Font> from_file(const std::string& file, int points, int dpi);
    // DejaVu Sans with the characters of code page 850, compiled into the program; file() is
    // built_in_name.
    static std::unique_ptr<Font> built_in(int points, int dpi);
    static constexpr const char* built_in_name = "(built in) DejaVu Sans, code page 850";

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& file() const { return m_file; }
    int dpi() const { return m_dpi; }
    // The same face and size in points at another density; false if FreeType refuses it.
    bool set_dpi(int dpi);
    const DeviceFontMetrics& metrics() const { return m_metrics; }
    // Null when the font cannot render the character; a character it lacks gives its
    // missing-glyph box.
    const Glyph* glyph(char32_t ch);
    // Whether `other` draws every glyph drawn in this font so far exactly as this font drew
    // it, with the same metrics.
    bool draws_as_so_far(Font& other) const;

    struct FreeType;
    class Passkey {
        friend class Font;
        Passkey() = default;
    };
    Font(Passkey, std::unique_ptr<FreeType> freetype, std::string file, int points);

  private:
    std::unique_ptr<FreeType> m_freetype;
    std::string m_file;
    int m_points = 0;
    int m_dpi = 0;
    DeviceFontMetrics m_metrics;
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> m_glyphs;
};

} // namespace pm::gpi

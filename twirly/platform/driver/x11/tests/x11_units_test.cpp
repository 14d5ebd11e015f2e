// What the X11 driver reads and splits without a display: the two places of the desktop's
// density, the strips of a picture under the server's request limit, and its refusal to run
// without a display.
#include "driver/x11/x11_density.h"
#include "driver/x11/x11_driver.h"
#include "driver/x11/x11_pictures.h"
#include "x11_test_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace pm::driver::x11 {
namespace {

// The cases pin down which text counts as a number. "96.6" is rounded to 97; "192px" is refused
// because the conversion must use up the whole value; "1e9" is a valid number but lies above the
// largest density accepted. A malformed later line cancels the 192 before it instead of letting it
// stand. Names are compared exactly, case included, so neither "xft.dpi" nor the wildcard "*dpi"
// matches.
TEST(X11Density, XftDpiIsReadFromTheResourceDatabaseAsToolkitsReadIt) {
    const struct {
        const char* resources;
        std::optional<int> dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xcursor.size:\t24\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120", 120},                  // no line end after the last line
        {"  Xft.dpi  :\t96.6\r\n", 97},         // spaces around the name, a fraction
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192}, // the later line holds
        {"Xft.dpi:\t192\nXft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xft.dpi:\t\n", std::nullopt},
        {"Xft.dpi:\t1e9\n", std::nullopt},
        {"Xft.dpi:\t192px\n", std::nullopt},
        {"Xft.dpix:\t192\nxft.dpi:\t192\n*dpi:\t192\n", std::nullopt},
        {"Xft.hinting:\t1\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xft_dpi_of(c.resources), c.dpi) << c.resources;
}

// Settings as a manager writes them, byte by byte.
class Settings {
  public:
    // The header is 12 bytes: the byte order (0 little, 1 big), three unused bytes, the serial and
    // the count. m_big has to be set before number() runs, since that picks the order of the
    // bytes.
    explicit Settings(bool big_endian) : m_big(big_endian) {
        m_bytes = {static_cast<std::uint8_t>(big_endian), 0, 0, 0};
        number(7, 4); // serial
        number(0, 4); // the count, set as settings are added
    }
    // A negative value goes through its unsigned bit pattern, so -1 is written as four 0xFF bytes
    // and the parser has to turn it back into a signed number.
    Settings& integer(const std::string& name, std::int32_t value) {
        head(0, name);
        number(static_cast<std::uint32_t>(value), 4);
        return counted();
    }
    // The length written is that of the text alone, without the zeros that padded() adds. The
    // parser works the padding out from it.
    Settings& string(const std::string& name, const std::string& value) {
        head(1, name);
        number(static_cast<std::uint32_t>(value.size()), 4);
        padded(value);
        return counted();
    }
    // Four 16-bit numbers, 8 bytes together, which is the distance the parser skips for a colour.
    Settings& colour(const std::string& name) {
        head(2, name);
        for (int i = 0; i < 4; ++i)
            number(0x1234, 2);
        return counted();
    }
    // A cut drops bytes from the end but leaves the count in the header as it was, so the parser
    // still expects the setting that is no longer whole. The cut must not be larger than the data.
    std::vector<std::uint8_t> bytes(std::size_t cut = 0) const {
        return std::vector<std::uint8_t>(m_bytes.begin(), m_bytes.end() - static_cast<long>(cut));
    }

  private:
    // With size 2 the value 0x0102 becomes 01 02 in big-endian order and 02 01 in little-endian
    // order.
    void number(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            m_bytes.push_back(
                static_cast<std::uint8_t>(value >> (m_big ? 8 * (size - 1 - i) : 8 * i)));
    }
    // This aligns the whole buffer, while the parser pads by the text's length alone. The two
    // agree because each text begins at a multiple of 4: "Xft/DPI" has 7 characters and gets one
    // zero.
    void padded(const std::string& text) {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    // For "Xft/DPI" this writes 16 bytes: type, one unused byte, a 2-byte length, 7 characters
    // with one zero, and a 4-byte serial. The value follows straight after.
    void head(std::uint8_t type, const std::string& name) {
        m_bytes.push_back(type);
        m_bytes.push_back(0);
        number(static_cast<std::uint32_t>(name.size()), 2);
        padded(name);
        number(3, 4); // last change serial
    }
    // Rewrites the count in place at bytes 8 to 11 after each setting, so a chain of calls may end
    // anywhere and still leave a consistent header.
    Settings& counted() {
        ++m_count;
        const std::size_t at = 8;
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<std::uint8_t>(m_count >> (m_big ? 8 * (3 - i) : 8 * i));
        return *this;
    }

    bool m_big;
    std::uint32_t m_count = 0;
    std::vector<std::uint8_t> m_bytes;
};

TEST(X11Density, XftDpiIsReadFromTheSettingsManagersSettings) {
    for (const bool big : {false, true}) {
        const struct {
            const char* what;
            std::vector<std::uint8_t> bytes;
            std::optional<int> dpi;
        } cases[] = {
            {"alone", Settings(big).integer("Xft/DPI", 192 * 1024).bytes(), 192},
            {"after strings and colours",
             Settings(big)
                 .string("Net/ThemeName", "Adwaita")
                 .colour("Gtk/Colour")
                 .integer("Xft/Antialias", 1)
                 .string("Gtk/FontName", "Cantarell 11")
                 .integer("Xft/DPI", 147456)
                 .bytes(),
             144},
            {"a fraction", Settings(big).integer("Xft/DPI", 98 * 1024 + 700).bytes(), 99},
            {"names compared whole", Settings(big).integer("Xft/DPIx", 192 * 1024).bytes(),
             std::nullopt},
            {"none", Settings(big).integer("Xft/Hinting", 1).bytes(), std::nullopt},
            {"zero", Settings(big).integer("Xft/DPI", 0).bytes(), std::nullopt},
            {"negative (the manager's \"unset\")", Settings(big).integer("Xft/DPI", -1).bytes(),
             std::nullopt},
            {"cut in the value", Settings(big).integer("Xft/DPI", 192 * 1024).bytes(2),
             std::nullopt},
            {"cut in a string before it",
             Settings(big).string("Net/ThemeName", "Adwaita").integer("Xft/DPI", 1).bytes(30),
             std::nullopt},
            {"empty", {}, std::nullopt},
        };
        for (const auto& c : cases)
            EXPECT_EQ(xsettings_dpi_of(c.bytes), c.dpi)
                << c.what << (big ? " (big-endian)" : " (little-endian)");
    }
    // The tests' own settings manager writes what the parser reads.
    EXPECT_EQ(xsettings_dpi_of(testing::xsettings_with_dpi(120 * 1024)), 120);
    EXPECT_EQ(xsettings_dpi_of(testing::xsettings_with_dpi(120 * 1024, true)), 120);
    // A byte order neither little nor big, or a count past the data.
    std::vector<std::uint8_t> unknown_order = Settings(false).integer("Xft/DPI", 96 * 1024).bytes();
    // The first byte is checked before anything else is read, so the otherwise valid setting
    // behind it does not count.
    unknown_order[0] = 2;
    EXPECT_EQ(xsettings_dpi_of(unknown_order), std::nullopt);
    std::vector<std::uint8_t> overcounted = Settings(false).integer("Xft/Hinting", 1).bytes();
    // Byte 8 is the lowest byte of the little-endian count, which goes from 1 to 255. The one
    // setting is not the density, so the search goes on and runs out of data at the second.
    overcounted[8] = 0xFF;
    EXPECT_EQ(xsettings_dpi_of(overcounted), std::nullopt);
}

// Every pixel of the part in exactly one strip, each strip within the request limit.
TEST(X11Pictures, PutImageStripsCoverThePartOnceWithinTheRequestLimit) {
    // A request takes 24 bytes and 4 for each pixel. At 640 pixels a row is 2560 bytes, so 262140
    // holds 102 rows and 480 rows need 5 strips. A row of 3000 pixels at 1000 a request needs 3
    // strips, and two rows need 6.
    const struct {
        Rect part;
        std::size_t limit;
        std::size_t strips;
    } cases[] = {
        {{0, 0, 640, 480}, 16u << 20, 1},    // BIG-REQUESTS: one request
        {{0, 0, 640, 480}, 262140, 5},       // the core limit: 102 rows a strip
        {{10, 20, 100, 7}, 24 + 400 * 3, 3}, // 3 rows a strip, one left over
        {{0, 0, 3000, 2}, 24 + 4 * 1000, 6}, // a row too long for one request
        {{5, 5, 1, 1}, 28, 1},               // the least request
        {{0, 0, 0, 10}, 262140, 0},          // nothing to put
    };
    for (const auto& c : cases) {
        const auto strips = put_image_strips(c.part, c.limit);
        EXPECT_EQ(strips.size(), c.strips) << c.part.width << "x" << c.part.height;
        // One counter for each pixel of the part, none for an empty part.
        std::vector<int> covered(
            static_cast<std::size_t>(std::max(c.part.width, 0)) * std::max(c.part.height, 0), 0);
        for (const Rect& s : strips) {
            EXPECT_LE(24 + static_cast<std::size_t>(s.width) * s.height * 4, c.limit);
            for (int y = s.y; y < s.y + s.height; ++y)
                for (int x = s.x; x < s.x + s.width; ++x) {
                    // This has to stop the test, not just record a failure: the next statement
                    // uses the position as an index into covered, and a pixel outside the part
                    // would write out of bounds.
                    ASSERT_TRUE(x >= c.part.x && x < c.part.x + c.part.width && y >= c.part.y &&
                                y < c.part.y + c.part.height);
                    ++covered[static_cast<std::size_t>(y - c.part.y) * c.part.width +
                              (x - c.part.x)];
                }
        }
        // A count of 0 is a gap and 2 or more an overlap. The test ends at the first wrong pixel,
        // so a bad strip does not print thousands of lines.
        for (int n : covered)
            ASSERT_EQ(n, 1) << c.part.width << "x" << c.part.height;
    }
}

// The environment belongs to the whole process, and DISPLAY is left at the second value when the
// test ends.
TEST(X11DriverWithoutDisplay, FailsWithAReason) {
    unsetenv("DISPLAY");
    std::string error;
    EXPECT_EQ(make_x11_driver(error), nullptr);
    EXPECT_EQ(error, "DISPLAY is not set");

    // The name is well formed, so the failure expected is that of connecting, not of reading the
    // name.
    setenv("DISPLAY", ":65000", 1);
    error.clear();
    EXPECT_EQ(make_x11_driver(error), nullptr);
    EXPECT_EQ(error, "X11 display \":65000\": cannot connect");
}

} // namespace
} // namespace pm::driver::x11

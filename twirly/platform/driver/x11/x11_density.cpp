/*
 * Turns two encodings of the desktop's density, lines of text and a binary list of settings, into
 * whole dots per inch. The binary list is walked with a cursor that checks each read against the
 * bytes left, and a failed read ends the search without a value. Both paths finish in the same
 * range check and rounding, so a caller gets a number from 1 to 4800 or nothing.
 */
#include "driver/x11/x11_density.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace pm::driver::x11 {

namespace {

// Beyond this the value is a mistake, not a screen.
constexpr double largest_dpi = 4800;

// The condition is negated as a whole so that NaN, which fails both comparisons and which strtod
// can return, is refused too. 0.5 is the least value that rounds to 1, so 0 is never returned.
std::optional<int> sensible(double dpi) {
    if (!(dpi >= 0.5 && dpi <= largest_dpi))
        return std::nullopt;
    return static_cast<int>(std::lround(dpi));
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Reads the settings' numbers in the byte order their first byte names, and never past
// their end.
class SettingsReader {
  public:
    SettingsReader(std::span<const std::uint8_t> data, bool big_endian)
        : m_data(data), m_big_endian(big_endian) {}

    // Comparing with the bytes left, instead of adding to m_at first, cannot overflow however
    // large the length is. m_at never passes the end, so the subtraction cannot wrap.
    bool skip(std::size_t bytes) {
        if (bytes > m_data.size() - m_at)
            return false;
        m_at += bytes;
        return true;
    }
    bool card8(std::uint32_t& value) { return number(1, value); }
    bool card16(std::uint32_t& value) { return number(2, value); }
    bool card32(std::uint32_t& value) { return number(4, value); }
    bool text(std::size_t length, std::string_view& value) {
        if (length > m_data.size() - m_at)
            return false;
        // The view points into the caller's data and is valid only as long as that is. Missing
        // padding after the text counts as a failure as well: 7 characters need 1 more byte, 8
        // need none.
        value = std::string_view(reinterpret_cast<const char*>(m_data.data() + m_at), length);
        return skip(length) && skip(padding(length));
    }
    static std::size_t padding(std::size_t length) { return (4 - length % 4) % 4; }

  private:
    // Builds the value from its highest byte down, so little-endian data is read backwards: 00 00
    // 03 00 gives 0x30000, which is 192 * 1024.
    bool number(std::size_t bytes, std::uint32_t& value) {
        if (bytes > m_data.size() - m_at)
            return false;
        value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::uint32_t byte = m_data[m_at + (m_big_endian ? i : bytes - 1 - i)];
            value = value << 8 | byte;
        }
        m_at += bytes;
        return true;
    }

    std::span<const std::uint8_t> m_data;
    bool m_big_endian;
    std::size_t m_at = 0;
};

enum SettingType : std::uint32_t { setting_integer = 0, setting_string = 1, setting_colour = 2 };

} // namespace

std::optional<int> xft_dpi_of(std::string_view resources) {
    std::optional<int> dpi;
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        // The last line may lack its line end. There end + 1 would wrap to 0, nothing would be
        // removed and the loop would not finish.
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi")
            continue;
        // strtod needs a terminating zero, which a view into the middle of the text does not have.
        const std::string value(trimmed(line.substr(colon + 1)));
        char* rest = nullptr;
        const double number = std::strtod(value.c_str(), &rest);
        // A later line takes the place of an earlier one, a malformed one included.
        dpi.reset();
        if (!value.empty() && rest && *rest == '\0')
            dpi = sensible(number);
    }
    return dpi;
}

std::optional<int> xsettings_dpi_of(std::span<const std::uint8_t> settings) {
    if (settings.empty() || settings[0] > 1)
        return std::nullopt;
    SettingsReader reader(settings, settings[0] == 1);
    std::uint32_t serial = 0, count = 0;
    if (!reader.skip(4) || !reader.card32(serial) || !reader.card32(count))
        return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0, name_length = 0, last_change = 0;
        std::string_view name;
        if (!reader.card8(type) || !reader.skip(1) || !reader.card16(name_length) ||
            !reader.text(name_length, name) || !reader.card32(last_change))
            return std::nullopt;
        switch (type) {
        case setting_integer: {
            std::uint32_t value = 0;
            if (!reader.card32(value))
                return std::nullopt;
            // Read as signed, so -1 becomes a small negative number and is refused instead of
            // turning into a huge density.
            if (name == "Xft/DPI")
                return sensible(static_cast<std::int32_t>(value) / 1024.0);
            break;
        }
        case setting_string: {
            std::uint32_t length = 0;
            std::string_view value;
            if (!reader.card32(length) || !reader.text(length, value))
                return std::nullopt;
            break;
        }
        case setting_colour:
            if (!reader.skip(8))
                return std::nullopt;
            break;
        // The size of an unknown type is unknown too, so the next setting cannot be found.
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace pm::driver::x11

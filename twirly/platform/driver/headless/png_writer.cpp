/*
 * Turns a framebuffer into the bytes of a PNG and, on request, into a file. encode_png appends the
 * signature and three chunks to one growing vector; put_chunk frames each with its length and CRC,
 * and zlib_stored supplies the image data with its own Adler-32 checksum. write_png refuses empty
 * sizes before encoding and reports failure through its return value and the error string.
 */
#include "png_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace pm::driver {

namespace {

// Each entry is the CRC effect of one byte value, worked out bit by bit with the reflected
// polynomial. Entry 128 shifts right seven times to reach 1, and the eighth step gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> crc_table = make_crc_table();

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Adler32 {
  public:
    // The remainder after each byte keeps both sums below 65521, so each fits the 16 bits value()
    // gives it. A lone byte 97 makes both sums 98 and the value 0x00620062.
    void add(std::uint8_t byte) {
        m_a = (m_a + byte) % 65521;
        m_b = (m_b + m_a) % 65521;
    }
    std::uint32_t value() const { return (m_b << 16) | m_a; }

  private:
    std::uint32_t m_a = 1;
    std::uint32_t m_b = 0;
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[4],
               const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and data but not the
    // length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// The filtered scanlines (filter byte 0, then RGB) as a zlib stream of stored blocks.
std::vector<std::uint8_t> zlib_stored(const Framebuffer& fb) {
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(fb.height) * (1 + 3 * static_cast<std::size_t>(fb.width)));
    for (int y = 0; y < fb.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < fb.width; ++x) {
            const std::uint32_t p = fb.at(x, y);
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }
    constexpr std::size_t max_block = 65535;
    // The zlib header for deflate; the second byte makes 0x7801 a multiple of 31, as readers
    // check.
    std::vector<std::uint8_t> z{0x78, 0x01};
    Adler32 adler;
    std::size_t pos = 0;
    // The body runs at least once, so empty data still gets the final block that ends the stream.
    // 87688 bytes become blocks of 65535 and 22153.
    do {
        const std::size_t len = std::min(max_block, raw.size() - pos);
        const bool last = pos + len == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(len));
        z.push_back(static_cast<std::uint8_t>(len >> 8));
        // The length's complement, low byte first: 22153 is 0x5689, stored as 89 56 and then 76
        // A9.
        z.push_back(static_cast<std::uint8_t>(~len));
        z.push_back(static_cast<std::uint8_t>(~len >> 8));
        for (std::size_t i = pos; i < pos + len; ++i)
            adler.add(raw[i]);
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
        pos += len;
    } while (pos < raw.size());
    put32(z, adler.value());
    return z;
}

} // namespace

std::vector<std::uint8_t> encode_png(const Framebuffer& framebuffer) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(framebuffer.width));
    put32(header, static_cast<std::uint32_t>(framebuffer.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter, no interlace
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", zlib_stored(framebuffer));
    put_chunk(out, "IEND", {});
    return out;
}

bool write_png(const Framebuffer& framebuffer, const std::string& path, std::string& error) {
    if (framebuffer.width <= 0 || framebuffer.height <= 0) {
        error = "cannot write an empty image to " + path;
        return false;
    }
    const std::vector<std::uint8_t> png = encode_png(framebuffer);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffer, so the check below also catches a write that fails only then.
    if (file)
        file.close();
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace pm::driver

/*
 * Checks the PNG output with tools other than the encoder itself: zlib recomputes the chunk
 * checksums and inflates the image data, and the convert program, where installed, turns a written
 * file back into raw pixels. Both results are compared with a generated picture whose channels
 * vary with position. The last test covers the failures, a path that cannot be written and a
 * surface that does not exist.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "driver/headless/headless_driver.h"
#include "driver/headless/png_writer.h"

namespace pm::driver {
namespace {

using headless::HeadlessDriver;

// PNG stores integers with the most significant byte first; building the value by shifts gives the
// same result on any host byte order.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// A picture that spans several stored blocks and has a distinct value in every channel.
Framebuffer sample(int width, int height) {
    Framebuffer fb;
    fb.resize(width, height);
    // Red steps by 7 a column, green by 13 a row and blue by 1 along both, so swapped channels or
    // shifted rows show up. The pixel at (2, 3) is 0x0E2705.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            fb.at(x, y) = (static_cast<std::uint32_t>(x * 7) & 0xFF) << 16 |
                          (static_cast<std::uint32_t>(y * 13) & 0xFF) << 8 |
                          (static_cast<std::uint32_t>(x + y) & 0xFF);
    }
    return fb;
}

// Every chunk's CRC holds, and the zlib stream inflates back to the scanlines.
TEST(PngWriter, ChunksCrcsAndImageDataCheckOut) {
    const Framebuffer fb = sample(301, 97); // 301 * 3 + 1 bytes a row: 89 KB, two blocks
    const std::vector<std::uint8_t> png = encode_png(fb);
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(png.size(), 8u);
    ASSERT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));

    std::vector<std::string> types;
    std::vector<std::uint8_t> idat;
    std::size_t pos = 8;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so even an empty one
    // takes 12 bytes.
    while (pos + 12 <= png.size()) {
        const std::uint32_t length = be32(&png[pos]);
        ASSERT_LE(pos + 12 + length, png.size());
        const std::string type(png.begin() + pos + 4, png.begin() + pos + 8);
        // The CRC covers the type and the data but not the length field, hence the start at pos +
        // 4 and the 4 extra bytes.
        const uLong crc = crc32(0, &png[pos + 4], length + 4);
        EXPECT_EQ(be32(&png[pos + 8 + length]), crc) << type;
        // Width and height come first, then bit depth 8 and colour type 2, which is RGB without
        // alpha.
        if (type == "IHDR") {
            EXPECT_EQ(be32(&png[pos + 8]), 301u);
            EXPECT_EQ(be32(&png[pos + 12]), 97u);
            EXPECT_EQ(png[pos + 16], 8);
            EXPECT_EQ(png[pos + 17], 2);
        }
        if (type == "IDAT")
            idat.insert(idat.end(), png.begin() + pos + 8, png.begin() + pos + 8 + length);
        types.push_back(type);
        pos += 12 + length;
    }
    // The chunks have to fill the file exactly, with no bytes left over.
    EXPECT_EQ(pos, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    // Each row is a filter byte and three bytes a pixel: 904 bytes, or 87688 for the 97 rows.
    std::vector<std::uint8_t> raw(97 * (1 + 301 * 3));
    uLongf raw_size = raw.size();
    // raw_size goes in as the room available and comes back as the bytes written, so the next
    // check catches a stream that is too short.
    ASSERT_EQ(uncompress(raw.data(), &raw_size, idat.data(), idat.size()), Z_OK);
    ASSERT_EQ(raw_size, raw.size());
    for (int y = 0; y < 97; ++y) {
        const std::uint8_t* row = &raw[static_cast<std::size_t>(y) * (1 + 301 * 3)];
        // Filter type 0 leaves the row's bytes as they are, so they can be compared with the
        // pixels directly.
        ASSERT_EQ(row[0], 0);
        for (int x = 0; x < 301; ++x) {
            const std::uint32_t p = fb.at(x, y);
            ASSERT_EQ(row[1 + 3 * x], (p >> 16) & 0xFF);
            ASSERT_EQ(row[2 + 3 * x], (p >> 8) & 0xFF);
            ASSERT_EQ(row[3 + 3 * x], p & 0xFF);
        }
    }
}

// An image tool reads the file back to the same pixels.
TEST(PngWriter, ImageMagickReadsTheSurface) {
    const char* convert = "/usr/bin/convert";
    if (access(convert, X_OK) != 0)
        GTEST_SKIP() << "no " << convert;
    HeadlessDriver driver;
    const SurfaceId s = driver.create_surface({SurfaceKind::frame, "", {0, 0, 40, 30}});
    driver.framebuffer(s) = sample(40, 30);
    const std::string dir = ::testing::TempDir();
    const std::string png = dir + "headless_surface.png";
    const std::string rgb = dir + "headless_surface.rgb";
    std::string error;
    ASSERT_TRUE(driver.write_png(s, png, error)) << error;
    const std::string command = std::string(convert) + " " + png + " -depth 8 rgb:" + rgb;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(rgb, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bytes.size(), 40u * 30u * 3u);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The raw output has no header or row padding, so the pixel's index times three is its
            // offset.
            const std::size_t i = (static_cast<std::size_t>(y) * 40 + x) * 3;
            const std::uint32_t got =
                (std::uint32_t{bytes[i]} << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
            ASSERT_EQ(got, driver.pixel(s, x, y)) << x << "," << y;
        }
    }
    std::remove(png.c_str());
    std::remove(rgb.c_str());
}

TEST(PngWriter, ReportsAFileThatCannotBeWritten) {
    std::string error;
    EXPECT_FALSE(write_png(sample(2, 2), "/nonexistent-dir/x.png", error));
    // The message has to name the path that failed.
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    HeadlessDriver driver;
    // No surface was created, so id 42 is unknown and the call fails before any file is opened.
    EXPECT_FALSE(driver.write_png(42, "/tmp/never.png", error));
}

} // namespace
} // namespace pm::driver

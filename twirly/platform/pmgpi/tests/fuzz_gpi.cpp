// Random drawing calls with any coordinates on a small framebuffer: nothing may touch a pixel
// outside the clip, and nothing may read or write outside the framebuffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pmgpi.h"
#include "pmgpi/presentation_space.h"

namespace {

// Deals out the fuzzer's bytes as the values the calls need. Once the data runs out, byte gives 0,
// so a short input still yields a complete and repeatable run.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    LONG coordinate() {
        // Mostly near the window, sometimes anywhere in the 32-bit range.
        const std::uint8_t kind = byte();
        if (kind < 200)
            return static_cast<LONG>(byte()) - 64;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        LONG result;
        // Copies the bit pattern, so values with the top bit set become negative coordinates.
        std::memcpy(&result, &v, sizeof result);
        return result;
    }
    const char* text(std::size_t& count) {
        // At most 23 characters, cut to what is left. The text points into the input and has no
        // terminating zero, so the callee must go by the count.
        count = std::min<std::size_t>(byte() % 24, m_size - std::min(m_pos, m_size));
        const char* start = reinterpret_cast<const char*>(m_data + std::min(m_pos, m_size));
        m_pos += count;
        return start;
    }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

constexpr std::uint32_t untouched = 0x5A5A5A;

} // namespace

// The entry point libFuzzer calls once per input. It builds a framebuffer, window and clip from
// the first bytes, runs up to 64 drawing calls, then compares the pixels outside the clip with
// their starting colour.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    pm::driver::Framebuffer fb;
    fb.resize(1 + in.byte() % 64, 1 + in.byte() % 64);
    std::fill(fb.pixels.begin(), fb.pixels.end(), untouched);
    // The window may stand partly outside the framebuffer; the clip lies within both.
    const pm::driver::Rect window{static_cast<int>(in.byte() % 80) - 8,
                                  static_cast<int>(in.byte() % 80) - 8, in.byte() % 80,
                                  in.byte() % 80};
    const int cx0 = std::max({0, window.x, static_cast<int>(in.byte() % 64)});
    const int cy0 = std::max({0, window.y, static_cast<int>(in.byte() % 64)});
    const int cx1 = std::min({fb.width, window.x + window.width, cx0 + in.byte() % 64});
    const int cy1 = std::min({fb.height, window.y + window.height, cy0 + in.byte() % 64});
    // The ends can fall before the starts: cx0 = 50 and cx1 = 40 give width 0, not -10, so an
    // empty clip is tested too.
    const pm::driver::Rect clip{cx0, cy0, std::max(0, cx1 - cx0), std::max(0, cy1 - cy0)};
    const HPS hps = pm::gpi::create_ps(fb, window, clip);

    for (int op = 0; op < 64 && !in.empty(); ++op) {
        POINTL points[8];
        switch (in.byte() % 7) {
        case 0:
            // From -4 to 251, so both known and unknown colour indices occur.
            GpiSetColor(hps, static_cast<LONG>(in.byte()) - 4);
            break;
        case 1:
            points[0] = {in.coordinate(), in.coordinate()};
            GpiMove(hps, points);
            break;
        case 2:
            points[0] = {in.coordinate(), in.coordinate()};
            GpiBox(hps, in.byte() % 5, points, 0, 0);
            break;
        case 3: {
            // At most 8, the size of points; a larger modulus here needs a larger array.
            const LONG count = in.byte() % 9;
            for (LONG i = 0; i < count; ++i)
                points[i] = {in.coordinate(), in.coordinate()};
            GpiPolyLine(hps, count, points);
            break;
        }
        case 4:
            points[0] = {in.coordinate(), in.coordinate()};
            GpiLine(hps, points);
            break;
        case 5: {
            points[0] = {in.coordinate(), in.coordinate()};
            std::size_t count = 0;
            const char* text = in.text(count);
            GpiCharStringAt(hps, points, static_cast<LONG>(count), text);
            break;
        }
        default: {
            std::size_t count = 0;
            const char* text = in.text(count);
            GpiQueryTextWidth(hps, static_cast<LONG>(count), text);
            break;
        }
        }
    }
    pm::gpi::destroy_ps(hps);

    // This pass sees only pixels within the framebuffer. An access beyond its memory shows only if
    // the build has a checker such as AddressSanitizer.
    for (int y = 0; y < fb.height; ++y) {
        for (int x = 0; x < fb.width; ++x) {
            const bool inside =
                x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
            // Aborting is how the fuzzer learns of a failure and keeps the input; the return value
            // does not report one.
            if (!inside && fb.at(x, y) != untouched)
                std::abort();
        }
    }
    return 0;
}

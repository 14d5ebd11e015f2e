// Times a whole client repaint of the box picture through the Gpi calls (a presentation
// space, the background fill, 99 closed poly-lines) against the same picture drawn by a plain
// fill and Bresenham loop straight into the same framebuffer, alternating in one run.
// Usage: bench_gpi [repetitions]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pmgpi.h"
#include "pmgpi/presentation_space.h"

namespace {

// Two painters draw the same shrinking boxes into framebuffers of the same size, one through a
// presentation space and one by writing pixels directly. Both take their corners from border() and
// step them with next(), so the work differs only in how it reaches the pixels. main paints each
// picture once and counts the pixels that differ, then times the two in turn and compares medians.
// The plain painter indexes with these constants, so its framebuffer must be exactly width by
// height.
constexpr int width = 1920;
constexpr int height = 1080;
constexpr int boxes = 99;
constexpr int divisor = 20;
constexpr std::uint32_t background = 0xFFFFFF;
constexpr std::uint32_t foreground = 0x000080;

using Corners = std::array<POINTL, 4>;

// Neighbouring entries share an edge, which next() and both painters rely on. Coordinates are
// inclusive, hence the minus 1.
Corners border() {
    return {{{0, 0}, {0, height - 1}, {width - 1, height - 1}, {width - 1, 0}}};
}

// Each corner moves 1/divisor of the way to the next one, truncating towards zero.
Corners next(const Corners& c) {
    // A separate result keeps c unchanged, as the last corner still needs the old first one. From
    // the border, corner 0 goes from (0, 0) to (0, 53), since 1079 / 20 is 53.
    Corners n;
    for (int i = 0; i < 4; ++i) {
        const POINTL& to = c[(i + 1) % 4];
        n[i] = {c[i].x + (to.x - c[i].x) / divisor, c[i].y + (to.y - c[i].y) / divisor};
    }
    return n;
}

void paint_gpi(pm::driver::Framebuffer& fb) {
    const pm::driver::Rect all{0, 0, width, height};
    const HPS hps = pm::gpi::create_ps(fb, all, all);
    Corners c = border();
    POINTL p[5] = {c[0], c[1], c[2], c[3], c[0]};
    GpiSetColor(hps, CLR_WHITE);
    GpiMove(hps, &p[0]);
    // The box runs from the current position, set by the move to p[0], to the opposite corner
    // p[2], so it covers the whole picture.
    GpiBox(hps, DRO_FILL, &p[2], 0, 0);
    GpiSetColor(hps, CLR_DARKBLUE);
    for (int i = 0; i < boxes; ++i) {
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        p[3] = c[3];
        p[4] = c[0];
        GpiMove(hps, &p[0]);
        // The move supplies the first point and these four the rest; p[4] repeats p[0] and closes
        // the box.
        GpiPolyLine(hps, 4, &p[1]);
        c = next(c);
    }
    pm::gpi::destroy_ps(hps);
}

// Both ends are drawn and must lie inside the picture, as nothing is clipped. dy is kept negative,
// so error holds the balance of both axes. From (0, 0) to (2, 1) error starts at 1 and the pixels
// are (0, 0), (1, 1), (2, 1).
void plain_line(pm::driver::Framebuffer& fb, POINTL a, POINTL b) {
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        // y counts upwards from the bottom while rows are stored from the top, so y = 0 lands in
        // row 1079.
        fb.pixels[static_cast<std::size_t>(height - 1 - y) * width + x] = foreground;
        if (x == b.x && y == b.y)
            break;
        // Both tests must use this one value, taken before error changes, so that a diagonal step
        // can move x and y together.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void paint_plain(pm::driver::Framebuffer& fb) {
    std::fill(fb.pixels.begin(), fb.pixels.end(), background);
    Corners c = border();
    for (int i = 0; i < boxes; ++i) {
        for (int k = 0; k < 4; ++k)
            plain_line(fb, c[k], c[(k + 1) % 4]);
        c = next(c);
    }
}

template <typename Paint> double time_ms(Paint paint, pm::driver::Framebuffer& fb) {
    const auto start = std::chrono::steady_clock::now();
    paint(fb);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. v must not be empty; 1, 2, 3, 10 gives
// 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    pm::driver::Framebuffer gpi_fb, plain_fb;
    gpi_fb.resize(width, height);
    plain_fb.resize(width, height);

    // These first paintings are not timed.
    paint_gpi(gpi_fb);
    paint_plain(plain_fb);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < gpi_fb.pixels.size(); ++i)
        differing += gpi_fb.pixels[i] != plain_fb.pixels[i];

    std::vector<double> gpi, plain;
    // Alternating lets a slow spell of the machine fall on both painters alike.
    for (int r = 0; r < repetitions; ++r) {
        gpi.push_back(time_ms(paint_gpi, gpi_fb));
        plain.push_back(time_ms(paint_plain, plain_fb));
    }
    const double gpi_median = median(gpi), plain_median = median(plain);
    std::printf("full repaint %dx%d, %d boxes, %d repetitions each\n", width, height, boxes,
                repetitions);
    std::printf("gpi   median %.3f ms (min %.3f)\n", gpi_median,
                *std::min_element(gpi.begin(), gpi.end()));
    std::printf("plain median %.3f ms (min %.3f)\n", plain_median,
                *std::min_element(plain.begin(), plain.end()));
    std::printf("ratio gpi/plain %.3f (goal <= 1.5)\n", gpi_median / plain_median);
    std::printf("pixels differing between the two pictures: %zu of %zu\n", differing,
                gpi_fb.pixels.size());
    return 0;
}

// Times a whole client repaint of the box picture three ways, alternating in one run: the
// program's own repaint (WinInvalidateRect, the paint message through the queue, the client
// window procedure, presentation space, fill and 99 closed poly-lines into the framebuffer),
// the same Gpi calls on a bare presentation space, and a plain fill and Bresenham loop
// straight into a framebuffer. At a density above 96 dpi the program runs on a desktop of that
// density and the window is as many device pixels larger (192: 3840 by 2160).
// Usage: bench_repaint [repetitions] [dpi]
// Exits 1 when the program's repaint takes more than 1.5 times the plain loop's, 0 otherwise.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../common/stats.h"
#include "driver/headless/headless_driver.h"
#include "model/twirly_model.h"
#include "pmgpi.h"
#include "pmgpi/presentation_space.h"
#include "pmwin/window_manager.h"
#include "twirly.h"

namespace {

constexpr int plain_width = 1920;
constexpr int plain_height = 1080;
int width = plain_width;
int height = plain_height;
constexpr int boxes = 99;
constexpr int divisor = 20;
constexpr std::uint32_t background = 0xFFFFFF;
constexpr std::uint32_t foreground = 0x000080;

using Corners = std::array<POINTL, 4>;

Corners border() {
    return {{{0, 0}, {0, height - 1}, {width - 1, height - 1}, {width - 1, 0}}};
}

// The program's own geometry, so that all three pictures are the same boxes.
Corners next(const Corners& c) {
    BoxCorners box;
    for (int i = 0; i < 4; ++i)
        box.p[i] = Point{c[i].x, c[i].y};
    box = nextCorners(box, divisor);
    Corners n;
    for (int i = 0; i < 4; ++i)
        n[i] = POINTL{box.p[i].x, box.p[i].y};
    return n;
}

// The program's client window at width by height on the headless driver.
struct ProgramWindow {
    HAB hab = NULLHANDLE;
    HWND frame = NULLHANDLE, client = NULLHANDLE;

    explicit ProgramWindow(int dpi) {
        auto driver = std::make_unique<pm::driver::headless::HeadlessDriver>();
        driver->set_dots_per_inch(dpi);
        pm::win::use_driver(std::move(driver));
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "Twirly", CLIENTWNDPROC, CS_SIZEREDRAW, 0);
        frame =
            WinCreateStdWindow(HWND_DESKTOP, 0x80003047L, "Twirly", "Twirly", 0L, 0, 1, &client);
        RECTL frame_rect, client_rect;
        WinQueryWindowRect(frame, &frame_rect);
        WinQueryWindowRect(client, &client_rect);
        const LONG bar = frame_rect.yTop - client_rect.yTop;
        WinSetWindowPos(frame, 0, 0, width, static_cast<SHORT>(height + bar));
        numBoxes = boxes;
        incDivisor = divisor;
        fgColorCmd = 41; // dark blue, as the other two pictures
        paint();
    }
    ~ProgramWindow() {
        WinDestroyWindow(frame);
        WinTerminate(hab);
    }
    // Everything that is ready, the client's paint included.
    void paint() {
        QMSG q;
        while (peek(q))
            WinDispatchMsg(hab, &q);
    }
    bool peek(QMSG& q) {
        // The headless driver ends a wait with nothing to do by a quit message.
        return WinGetMsg(hab, &q, NULLHANDLE, 0, 0) != FALSE;
    }
    void repaint() {
        WinInvalidateRect(client, nullptr, FALSE);
        paint();
    }
};

void paint_gpi(pm::driver::Framebuffer& fb) {
    const pm::driver::Rect all{0, 0, width, height};
    const HPS hps = pm::gpi::create_ps(fb, all, all);
    Corners c = border();
    POINTL p[5] = {c[0], c[1], c[2], c[3], c[0]};
    GpiSetColor(hps, CLR_WHITE);
    GpiMove(hps, &p[0]);
    GpiBox(hps, DRO_FILL, &p[2], 0, 0);
    GpiSetColor(hps, CLR_DARKBLUE);
    for (int i = 0; i < boxes; ++i) {
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        p[3] = c[3];
        p[4] = c[0];
        GpiMove(hps, &p[0]);
        GpiPolyLine(hps, 4, &p[1]);
        c = next(c);
    }
    pm::gpi::destroy_ps(hps);
}

void plain_line(pm::driver::Framebuffer& fb, POINTL a, POINTL b) {
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        fb.pixels[static_cast<std::size_t>(height - 1 - y) * width + x] = foreground;
        if (x == b.x && y == b.y)
            break;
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

template <typename Paint> double time_ms(Paint paint) {
    const auto start = std::chrono::steady_clock::now();
    paint();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int dpi = argc > 2 ? std::max(1, std::atoi(argv[2])) : pm::driver::plain_dpi;
    width = plain_width * dpi / pm::driver::plain_dpi;
    height = plain_height * dpi / pm::driver::plain_dpi;
    pm::driver::Framebuffer gpi_fb, plain_fb;
    gpi_fb.resize(width, height);
    plain_fb.resize(width, height);
    ProgramWindow program(dpi);
    if (program.client == NULLHANDLE || cxClient != width || cyClient != height) {
        std::fprintf(stderr, "bench_repaint: the program's window could not be made\n");
        return 1;
    }

    paint_gpi(gpi_fb);
    paint_plain(plain_fb);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < gpi_fb.pixels.size(); ++i)
        differing += gpi_fb.pixels[i] != plain_fb.pixels[i];

    std::vector<double> window, gpi, plain;
    for (int r = 0; r < repetitions; ++r) {
        window.push_back(time_ms([&] { program.repaint(); }));
        gpi.push_back(time_ms([&] { paint_gpi(gpi_fb); }));
        plain.push_back(time_ms([&] { paint_plain(plain_fb); }));
    }
    const double window_median = bench::median(window), gpi_median = bench::median(gpi),
                 plain_median = bench::median(plain);
    std::printf("full repaint %dx%d at %d dpi, %d boxes, %d repetitions each\n", width, height, dpi,
                boxes, repetitions);
    std::printf("program median %.3f ms (min %.3f)  WinInvalidateRect to framebuffer\n",
                window_median, *std::min_element(window.begin(), window.end()));
    std::printf("gpi     median %.3f ms (min %.3f)  Gpi calls on a bare presentation space\n",
                gpi_median, *std::min_element(gpi.begin(), gpi.end()));
    std::printf("plain   median %.3f ms (min %.3f)  fill and Bresenham loop\n", plain_median,
                *std::min_element(plain.begin(), plain.end()));
    const double ratio = window_median / plain_median;
    const bool met = ratio <= 1.5;
    std::printf("ratio program/plain %.3f (goal <= 1.5: %s), gpi/plain %.3f\n", ratio,
                met ? "met" : "NOT met", gpi_median / plain_median);
    std::printf("pixels differing between the gpi and plain pictures: %zu of %zu\n", differing,
                gpi_fb.pixels.size());
    return met ? 0 : 1;
}

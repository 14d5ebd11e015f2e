/* TWIRLY's drawing state, colour table and box geometry. No window system. */
#pragma once

#include <cstdint>

/* Drawing state, one set per running copy. */
extern std::int16_t numBoxes;   /* boxes drawn on each paint, 1 to 99 */
extern std::int16_t incDivisor; /* each corner moves 1/incDivisor towards the next, 1 to 99 */
extern std::int16_t cxClient;   /* client size from the last size message */
extern std::int16_t cyClient;
extern std::uint16_t bgColorCmd; /* checked background command, 16 to 31 */
extern std::uint16_t fgColorCmd; /* checked foreground command, 32 to 47 */

/* Platform colour index for colour entry k: background command 16 + k, foreground 32 + k. */
extern const std::int32_t colorTable[16];

/* A point in client pixels, origin lower left, y upwards; laid out as POINTL. */
struct Point {
    std::int32_t x, y;
};

/* Corners P0..P3 in drawing order; drawn as the closed outline P0 P1 P2 P3 P0. */
struct BoxCorners {
    Point p[4];
};

/* The background rectangle; both corners inclusive. */
struct FillRect {
    Point lowerLeft, upperRight;
};

/* The most boxes a paint needs (numBoxes never exceeds it). */
const std::int16_t MAX_BOXES = 99;

BoxCorners borderCorners(std::int16_t cx, std::int16_t cy);

/* The next box: each corner moves 1/divisor of the way towards its successor. divisor >= 1. */
BoxCorners nextCorners(const BoxCorners& box, std::int16_t divisor);

/* One box at a time: calls drawBox for boxes 0 .. n - 1, outermost first, and gives the fill
   rectangle. n of 0 or less calls it never. */
typedef void (*BoxSink)(const BoxCorners& box, void* context);
FillRect computeBoxes(std::int16_t cx, std::int16_t cy, std::int16_t n, std::int16_t divisor,
                      BoxSink drawBox, void* context);

/* All at once: stores boxes 0 .. min(n, capacity) - 1 in boxes[], outermost first, sets fill,
   and gives the number stored (0 when n is 0 or less). */
std::int16_t computeBoxes(std::int16_t cx, std::int16_t cy, std::int16_t n, std::int16_t divisor,
                          FillRect& fill, BoxCorners* boxes, std::int16_t capacity);

/*
 * Recomputes the boxes from the model's current state and holds them against the pixels of the
 * running client. The expected edges and the pixels found in the foreground colour each become a
 * mask with one char per pixel, stored row by row. The masks are then compared in both directions
 * with a tolerance of one pixel. The first mismatch ends the comparison and is returned as text.
 */
#include "picture.h"

#include <cstdlib>
#include <vector>

#include "model/twirly_model.h"

namespace twirly_test {

namespace {

// Marks every pixel of the segment, ends included.
void mark_segment(std::vector<char>& marks, int width, int height, Point a, Point b) {
    // Bresenham's walk, for any direction. From (0, 0) to (3, 1), dx is 3, dy is -1 and err starts
    // at 2, which marks (0, 0), (1, 0), (2, 1) and (3, 1).
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        // Points outside the client are skipped but the walk goes on, so a segment that leaves the
        // client and comes back is still marked.
        if (x >= 0 && y >= 0 && x < width && y < height)
            marks[static_cast<std::size_t>(y) * width + x] = 1;
        if (x == b.x && y == b.y)
            break;
        // Both tests use the error from before either update, so one pass can step diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

bool near(const std::vector<char>& set, int width, int height, int x, int y) {
    for (int j = y - 1; j <= y + 1; ++j)
        for (int i = x - 1; i <= x + 1; ++i)
            if (i >= 0 && j >= 0 && i < width && j < height &&
                set[static_cast<std::size_t>(j) * width + i])
                return true;
    return false;
}

std::string at(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

} // namespace

std::string picture_differences(Session& s) {
    const int width = s.client_width(), height = s.client_height();
    if (width != cxClient || height != cyClient)
        return "client is " + std::to_string(width) + " by " + std::to_string(height) +
               " but the state says " + std::to_string(cxClient) + " by " +
               std::to_string(cyClient);
    // Both commands index the same table, backgrounds from 16 and foregrounds from 32: command 23
    // gives entry 7 and command 32 entry 0.
    const std::uint32_t bg = rgb(colorTable[bgColorCmd - 16]);
    const std::uint32_t fg = rgb(colorTable[fgColorCmd - 32]);

    std::vector<char> edges(static_cast<std::size_t>(width) * height, 0);
    std::vector<BoxCorners> boxes(MAX_BOXES);
    FillRect fill;
    const int n =
        computeBoxes(cxClient, cyClient, numBoxes, incDivisor, fill, boxes.data(), MAX_BOXES);
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < 4; ++c)
            mark_segment(edges, width, height, boxes[k].p[c], boxes[k].p[(c + 1) % 4]);

    for (int k = 0; k < n; ++k)
        for (int c = 0; c < 4; ++c) {
            const Point p = boxes[k].p[c];
            if (s.client_pixel(p.x, p.y) != fg)
                return "corner " + std::to_string(c) + " of box " + std::to_string(k) + " at " +
                       at(p.x, p.y) + " is not in the foreground colour";
        }

    std::vector<char> drawn(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t px = s.client_pixel(x, y);
            if (px != bg && px != fg)
                return "pixel " + at(x, y) + " is neither background nor foreground";
            drawn[static_cast<std::size_t>(y) * width + x] = px == fg && fg != bg;
        }
    // With equal colours the edges cannot be told from the fill, so the comparison of the masks is
    // left out.
    if (fg == bg)
        return {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (edges[i] && !near(drawn, width, height, x, y))
                return "edge pixel " + at(x, y) + " has no foreground pixel near it";
            if (drawn[i] && !near(edges, width, height, x, y))
                return "foreground pixel " + at(x, y) + " lies on no edge";
        }
    return {};
}

} // namespace twirly_test

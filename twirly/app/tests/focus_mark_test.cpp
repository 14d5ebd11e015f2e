// The dotted focus mark of every push button the user meets, measured in its picture at each
// density: the dots keep a clear gap from the text's ink on all four sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/twirly_model.h"
#include "pmwin/theme.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;

namespace {

// Device pixels between the dots and the ink, on each side; -1 where no dots were found.
struct Gaps {
    int top = -1, bottom = -1, left = -1, right = -1;
    std::string why_not; // set when the picture holds no dotted box around ink

    int least() const { return std::min(std::min(top, bottom), std::min(left, right)); }
    std::string text() const {
        std::ostringstream out;
        out << "top " << top << ", bottom " << bottom << ", left " << left << ", right " << right;
        return out.str();
    }
};

// Whether pixels [from, to] of a line alternate between dots and ground in runs of one
// length, as a dotted line does and no text does.
bool dotted(const std::function<std::uint32_t(int)>& at, int from, int to, std::uint32_t dot,
            std::uint32_t ground) {
    for (int run = 1; run <= 4; ++run) {
        if (to - from + 1 < 4 * run)
            break;
        bool alternates = true;
        for (int i = from; alternates && i <= to; ++i) {
            const std::uint32_t p = at(i);
            alternates = p == dot || p == ground;
            if (alternates && i + 2 * run <= to)
                alternates = at(i + 2 * run) == p && at(i + run) != p;
        }
        if (alternates)
            return true;
    }
    return false;
}

// The first and last run of lines [0, n) that pass `is_dotted`: the two sides of the box.
bool dotted_sides(int n, const std::function<bool(int)>& is_dotted, int& first_end,
                  int& last_begin) {
    int i = 0;
    while (i < n && !is_dotted(i))
        ++i;
    if (i == n)
        return false;
    while (i + 1 < n && is_dotted(i + 1))
        ++i;
    first_end = i;
    int j = n - 1;
    while (j > first_end && !is_dotted(j))
        --j;
    if (j == first_end)
        return false;
    while (j - 1 > first_end && is_dotted(j - 1))
        --j;
    last_begin = j;
    return true;
}

Gaps measure_focus_mark(Session& s, HWND button) {
    pm::win::WindowManager& wm = pm::win::manager();
    const SurfaceId surface = wm.find(wm.top_level(button))->surface;
    const pm::driver::Rect r = wm.device_rect(button);
    const auto pixel = [&](int x, int y) { return s.driver().pixel(surface, r.x + x, r.y + y); };
    const std::uint32_t dot = rgb(pm::win::theme::text_colour);
    const std::uint32_t ground = rgb(pm::win::theme::surface_colour);
    Gaps g;
    int top_end, bottom_begin, left_end, right_begin;
    const bool rows = dotted_sides(
        r.height,
        [&](int y) {
            return dotted([&](int x) { return pixel(x, y); }, r.width / 4, 3 * r.width / 4, dot,
                          ground);
        },
        top_end, bottom_begin);
    // The columns between the dotted rows, where the sides' dots are all that is dotted.
    const bool columns = rows && dotted_sides(
                                     r.width,
                                     [&](int x) {
                                         return dotted([&](int y) { return pixel(x, y); },
                                                       top_end + 1, bottom_begin - 1, dot, ground);
                                     },
                                     left_end, right_begin);
    if (!columns) {
        g.why_not = "no dotted box";
        return g;
    }
    int ink_top = r.height, ink_bottom = -1, ink_left = r.width, ink_right = -1;
    for (int y = top_end + 1; y < bottom_begin; ++y)
        for (int x = left_end + 1; x < right_begin; ++x)
            if (pixel(x, y) != ground) {
                ink_top = std::min(ink_top, y);
                ink_bottom = std::max(ink_bottom, y);
                ink_left = std::min(ink_left, x);
                ink_right = std::max(ink_right, x);
            }
    if (ink_bottom < 0) {
        g.why_not = "no text inside the dotted box";
        return g;
    }
    g.top = ink_top - top_end - 1;
    g.bottom = bottom_begin - ink_bottom - 1;
    g.left = ink_left - left_end - 1;
    g.right = right_begin - ink_right - 1;
    return g;
}

struct Place {
    const char* name;
    std::vector<std::pair<Key, std::uint8_t>> keys; // one group a step
    USHORT button;
};

TEST(FocusMark, TheDotsKeepAClearGapFromTheTextAtEveryDensity) {
    using pm::driver::mod_alt;
    using pm::driver::mod_none;
    const Place places[] = {
        {"the options dialog's OK",
         {{Key('o'), mod_alt}, {Key('n'), mod_none}, {Key::tab, mod_none}, {Key::tab, mod_none}},
         DID_OK},
        {"the options dialog's Esc=Cancel",
         {{Key('o'), mod_alt},
          {Key('n'), mod_none},
          {Key::tab, mod_none},
          {Key::tab, mod_none},
          {Key::tab, mod_none}},
         DID_CANCEL},
        {"the about box's OK", {{Key('o'), mod_alt}, {Key('b'), mod_none}}, DID_OK},
        {"the message box's OK",
         {{Key('o'), mod_alt}, {Key('n'), mod_none}, {Key('0'), mod_none}, {Key::enter, mod_none}},
         DID_OK},
    };
    // The least gap: one device pixel for each 96 dpi, rounded, as thin lines are drawn (the
    // browser's ratios 1.25 and 1.5 are 120 and 144 dpi).
    const std::pair<int, int> densities[] = {{96, 1}, {120, 1}, {144, 2}, {192, 2}};
    for (const auto& [dpi, least] : densities) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.name) + " at " + std::to_string(dpi) + " dpi");
            reset_drawing_state();
            Session s;
            s.driver().set_dots_per_inch(dpi);
            for (const auto& [key, mods] : place.keys)
                s.then([key = key, mods = mods](Session& s) { s.driver().key_press(key, mods); });
            Gaps gaps;
            bool focused = false;
            s.then([&, dpi = dpi, least = least](Session& s) {
                const HWND focus = WinQueryFocus(HWND_DESKTOP);
                focused = WinQueryWindowUShort(focus, QWS_ID) == place.button;
                gaps = measure_focus_mark(s, focus);
                if (!gaps.why_not.empty() || gaps.least() < least)
                    s.save_pngs("focus-mark-" + std::to_string(dpi) + "-" +
                                std::to_string(place.button));
                s.driver().request_close(s.frame_surface());
            });
            s.run();
            EXPECT_TRUE(focused);
            EXPECT_EQ(gaps.why_not, "");
            EXPECT_GE(gaps.least(), least) << gaps.text();
        }
    }
}

} // namespace

// The menu bar in a frame narrower than its titles: it wraps into rows, every title stays
// visible and opens its pull-down under itself, and the client gets the rest of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/twirly_model.h"
#include "picture.h"
#include "pmgpi.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::Rect;
using pm::driver::SurfaceKind;

namespace {

constexpr int titles = 3;
constexpr char mnemonics[titles] = {'o', 'b', 'f'};
constexpr int frame_height = 400;

RECTL title_rect(Session& s, int index) {
    RECTL r{};
    WinSendMsg(s.menu(), PMM_QUERYITEMRECT, MPFROM2SHORT(index, 0), MPFROMP(&r));
    return r;
}

// The title's rectangle in the frame's surface, device pixels.
Rect title_on_surface(Session& s, int index) {
    const RECTL r = title_rect(s, index);
    int left = 0, top = 0;
    s.window_to_surface(s.menu(), r.xLeft, r.yTop - 1, left, top);
    return Rect{left, top, r.xRight - r.xLeft, r.yTop - r.yBottom};
}

int black_pixels(Session& s, const Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            n += s.driver().pixel(s.frame_surface(), x, y) == rgb(CLR_BLACK);
    return n;
}

// What a state of the frame shows of its bar and client.
struct Shown {
    std::vector<RECTL> titles;
    int rows = 0;
    LONG bar_height = 0;
    int client_width = 0, client_height = 0;
    std::vector<int> title_ink; // black pixels in each title
    std::string picture;
};

Shown shown(Session& s) {
    Shown out;
    std::set<LONG> tops;
    for (int i = 0; i < titles; ++i) {
        out.titles.push_back(title_rect(s, i));
        tops.insert(out.titles.back().yTop);
        out.title_ink.push_back(black_pixels(s, title_on_surface(s, i)));
    }
    out.rows = static_cast<int>(tops.size());
    RECTL bar{};
    WinQueryWindowRect(s.menu(), &bar);
    out.bar_height = bar.yTop;
    out.client_width = s.client_width();
    out.client_height = s.client_height();
    out.picture = picture_differences(s);
    return out;
}

// Where a pull-down opened from title `index` stands, against where it should.
struct Hang {
    Rect pulldown, title;
    bool lowest_row = false;
    Rect bar;
};

Hang hang_of(Session& s, int index) {
    Hang h;
    const auto popups = s.driver().visible_surfaces(SurfaceKind::popup);
    if (popups.size() == 1)
        h.pulldown = s.driver().surface_rect(popups[0]);
    const Rect frame = s.driver().surface_rect(s.frame_surface());
    h.title = title_on_surface(s, index);
    h.title.x += frame.x;
    h.title.y += frame.y;
    h.lowest_row = title_rect(s, index).yBottom == title_rect(s, titles - 1).yBottom;
    h.bar = pm::win::manager().device_rect(s.menu());
    h.bar.x += frame.x;
    h.bar.y += frame.y;
    return h;
}

void expect_under_title(const Hang& h, const std::string& how) {
    ASSERT_GT(h.pulldown.width, 0) << how << ": no pull-down opened";
    EXPECT_EQ(h.pulldown.x, h.title.x) << how;
    // From the lowest row under the line below the bar, from a row above over the rows below.
    const int top = h.lowest_row ? h.bar.y + h.bar.height : h.title.y + h.title.height;
    EXPECT_EQ(h.pulldown.y, top) << how;
}

class MenuBarRowsTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_drawing_state(); }
};

TEST_F(MenuBarRowsTest, TitlesWrapIntoRowsAndEachOpensItsPulldownUnderItself) {
    // From wide enough for one row, through the widths where the last title, then the second
    // wrap, to one where a title no longer fits beside another, and back to full width.
    for (const int width : {640, 240, 200, 150, 120, 90, 640}) {
        SCOPED_TRACE("frame width " + std::to_string(width));
        Session s;
        Shown after;
        std::vector<Hang> clicked(titles), by_key(titles);
        s.then([&](Session& s) { s.driver().host_resize(s.frame_surface(), width, frame_height); });
        s.then([&](Session& s) {
            after = shown(s);
            s.driver().pointer_move(s.frame_surface(), width - 1, frame_height - 1);
        });
        for (int i = 0; i < titles; ++i) {
            s.then([=](Session& s) {
                const Rect t = title_on_surface(s, i);
                s.driver().click(s.frame_surface(), t.x + t.width / 2, t.y + t.height / 2);
            });
            s.then([&, i](Session& s) {
                clicked[i] = hang_of(s, i);
                s.driver().key_press(Key::escape);
                s.driver().key_press(Key::escape);
            });
            s.then(
                [=](Session& s) { s.driver().key_press(Key(mnemonics[i]), pm::driver::mod_alt); });
            s.then([&, i](Session& s) {
                by_key[i] = hang_of(s, i);
                s.driver().key_press(Key::escape);
                s.driver().key_press(Key::escape);
            });
        }
        s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
        EXPECT_EQ(s.run(), 0);

        const LONG row_height = after.titles[0].yTop - after.titles[0].yBottom;
        EXPECT_EQ(after.bar_height, after.rows * row_height + 1);
        if (width == 640) {
            EXPECT_EQ(after.rows, 1);
        }
        if (width == 120) {
            EXPECT_EQ(after.rows, titles) << "no two titles fit side by side";
        }
        for (int i = 0; i < titles; ++i) {
            const RECTL& t = after.titles[i];
            if (t.xRight - t.xLeft <= width) {
                EXPECT_GE(t.xLeft, 0) << "title " << i;
                EXPECT_LE(t.xRight, width) << "title " << i;
            }
            EXPECT_GT(after.title_ink[i], 0) << "title " << i << " shows no text";
            for (int j = 0; j < i; ++j) {
                const RECTL& o = after.titles[j];
                const bool apart = t.xLeft >= o.xRight || o.xLeft >= t.xRight ||
                                   t.yBottom >= o.yTop || o.yBottom >= t.yTop;
                EXPECT_TRUE(apart) << "titles " << j << " and " << i << " overlap";
            }
            expect_under_title(clicked[i], "title " + std::to_string(i) + " clicked");
            expect_under_title(by_key[i], "title " + std::to_string(i) + " by its mnemonic");
        }
        // The client, told by WM_SIZE, has the frame below the bar, and its picture fits it.
        EXPECT_EQ(after.client_width, width);
        EXPECT_EQ(after.client_height, frame_height - after.bar_height);
        EXPECT_EQ(cxClient, width);
        EXPECT_EQ(cyClient, frame_height - after.bar_height);
        EXPECT_EQ(after.picture, "");
    }
}

} // namespace

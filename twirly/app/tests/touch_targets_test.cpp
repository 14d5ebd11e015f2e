// A finger's targets: at the density the browser page takes on a coarse pointer, every title
// of the menu bar, every item of each pull-down and every push button of the dialogs and the
// message box is at least a finger's height, at the device pixel ratios phones and tablets
// have; at the page's plain density the pull-down items are not, which is why it grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/web/web_density.h"
#include "model/twirly_model.h"
#include "pmwin/builtin_classes.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::SurfaceKind;
using pm::driver::web::finger_target_css;
using pm::driver::web::page_density;

namespace {

// The lowest target of each kind, in device pixels.
struct Lowest {
    int bar_title = 1 << 20, pulldown_item = 1 << 20, button = 1 << 20;
};

HWND newest_dialog(Session& s) {
    const auto dialogs = s.driver().visible_surfaces(SurfaceKind::dialog);
    return dialogs.empty() ? NULLHANDLE : pm::win::manager().top_level_of_surface(dialogs.back());
}

void note_buttons(Session& s, Lowest& lowest) {
    const pm::win::Window* w = pm::win::manager().find(newest_dialog(s));
    ASSERT_NE(w, nullptr);
    for (HWND child : w->children)
        if (const pm::win::Window* c = pm::win::manager().find(child);
            c && c->window_class && c->window_class->name == pm::win::button_class)
            lowest.button = std::min<int>(lowest.button, c->cy);
}

// Separators are not targets: an item lower than half the tallest one is one.
void note_pulldown(Session& s, int bar, Lowest& lowest) {
    std::vector<int> heights;
    RECTL r{};
    for (int item = 1;
         WinSendMsg(s.menu(), PMM_QUERYITEMRECT, MPFROM2SHORT(bar, item), MPFROMP(&r)); ++item)
        heights.push_back(r.yTop - r.yBottom);
    ASSERT_FALSE(heights.empty()) << "bar item " << bar << " opened no pull-down";
    const int tallest = *std::max_element(heights.begin(), heights.end());
    for (int h : heights)
        if (h * 2 > tallest)
            lowest.pulldown_item = std::min(lowest.pulldown_item, h);
}

Lowest lowest_targets(int dpi) {
    reset_drawing_state();
    Lowest lowest;
    Session s;
    s.driver().set_dots_per_inch(dpi);
    s.then([&](Session& s) {
        RECTL r{};
        for (int bar = 0;
             WinSendMsg(s.menu(), PMM_QUERYITEMRECT, MPFROM2SHORT(bar, 0), MPFROMP(&r)); ++bar)
            lowest.bar_title = std::min<int>(lowest.bar_title, r.yTop - r.yBottom);
        s.driver().key_press(Key('b'), pm::driver::mod_alt);
    });
    s.then([&](Session& s) {
        note_pulldown(s, 1, lowest);
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key('f'), pm::driver::mod_alt);
    });
    s.then([&](Session& s) {
        note_pulldown(s, 2, lowest);
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key('o'), pm::driver::mod_alt);
    });
    s.then([&](Session& s) {
        note_pulldown(s, 0, lowest);
        s.driver().key_press(Key('n'));
    });
    s.then([&](Session& s) {
        note_buttons(s, lowest);
        s.driver().key_press(Key::end);
        s.driver().key_press(Key::backspace);
        s.driver().key_press(Key::backspace);
        s.driver().type_text(U"0");
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        note_buttons(s, lowest); // the message box
        s.driver().key_press(Key::enter);
    });
    s.then([](Session& s) {
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key('o'), pm::driver::mod_alt);
        s.driver().key_press(Key('b'));
    });
    s.then([&](Session& s) {
        note_buttons(s, lowest); // the about box
        s.driver().key_press(Key::enter);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.steps_left(), 0u) << "at " << dpi << " dpi";
    return lowest;
}

double css(int device_pixels, double ratio) {
    return device_pixels / ratio;
}

// The lowest targets at a ratio and density, in CSS pixels, printed for the record.
Lowest measured(double ratio, bool coarse) {
    const int dpi = page_density(ratio, coarse);
    const Lowest lowest = lowest_targets(dpi);
    std::printf("ratio %.3g, %s pointer, %d dpi: lowest bar title %.1f, pull-down item %.1f, "
                "button %.1f CSS px\n",
                ratio, coarse ? "coarse" : "fine", dpi, css(lowest.bar_title, ratio),
                css(lowest.pulldown_item, ratio), css(lowest.button, ratio));
    return lowest;
}

} // namespace

TEST(TouchTargets, EveryMenuItemAndButtonIsAFingersHeightOnACoarsePointer) {
    for (double ratio : {1.0, 1.5, 2.0, 2.625, 3.0, 3.5}) {
        const Lowest lowest = measured(ratio, true);
        EXPECT_GE(css(lowest.bar_title, ratio), finger_target_css) << "ratio " << ratio;
        EXPECT_GE(css(lowest.pulldown_item, ratio), finger_target_css) << "ratio " << ratio;
        EXPECT_GE(css(lowest.button, ratio), finger_target_css) << "ratio " << ratio;
    }
}

TEST(TouchTargets, AFinePointerKeepsThePlainDensityWhosePullDownItemsAreTooLowForAFinger) {
    for (double ratio : {1.0, 2.0, 3.0}) {
        EXPECT_EQ(page_density(ratio, false), static_cast<int>(96 * ratio));
        const Lowest lowest = measured(ratio, false);
        EXPECT_LT(css(lowest.pulldown_item, ratio), finger_target_css) << "ratio " << ratio;
    }
}

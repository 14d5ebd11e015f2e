// The program at other densities of the desktop: the same layout at the density's size, text
// and controls drawn at the device's resolution, and the picture that the model gives for the
// client size WM_SIZE reports.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/twirly_model.h"
#include "picture.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::SurfaceKind;

namespace {

// A named rectangle of the layout, device pixels.
struct Part {
    std::string name;
    pm::driver::Rect rect;
};

pm::win::WindowManager& wm() {
    return pm::win::manager();
}

pm::driver::Rect window_rect(HWND hwnd) {
    const pm::win::Window* w = wm().find(hwnd);
    return w ? pm::driver::Rect{static_cast<int>(w->x), static_cast<int>(w->y),
                                static_cast<int>(w->cx), static_cast<int>(w->cy)}
             : pm::driver::Rect{};
}

void add_children(std::vector<Part>& parts, const std::string& prefix, HWND parent) {
    if (const pm::win::Window* w = wm().find(parent)) {
        for (std::size_t i = 0; i < w->children.size(); ++i)
            parts.push_back({prefix + " item " + std::to_string(i), window_rect(w->children[i])});
    }
}

SurfaceId newest(Session& s, SurfaceKind kind) {
    const auto surfaces = s.driver().visible_surfaces(kind);
    return surfaces.empty() ? pm::driver::no_surface : surfaces.back();
}

void add_surface(std::vector<Part>& parts, Session& s, const std::string& name, SurfaceId id) {
    const pm::driver::Rect r = s.driver().surface_rect(id);
    parts.push_back({name, {0, 0, r.width, r.height}});
    add_children(parts, name, wm().top_level_of_surface(id));
}

struct Layout {
    std::vector<Part> parts;
    std::vector<std::string> pictures; // the differences from the model, one per look
};

void look_at_picture(Layout& layout, Session& s, const std::string& when) {
    const std::string d = picture_differences(s);
    if (!d.empty()) {
        s.save_pngs(when);
        layout.pictures.push_back(when + ": " + d);
    }
}

// Everything the user meets, played by keyboard: the frame and its bar, a pull-down, the
// options dialog, the message box over it and the about box.
Layout layout_at(int dpi) {
    reset_drawing_state();
    Layout layout;
    Session s;
    s.driver().set_dots_per_inch(dpi);
    s.then([&](Session& s) {
        add_surface(layout.parts, s, "frame", s.frame_surface());
        for (int i = 0; i < 3; ++i) {
            RECTL r{};
            if (WinSendMsg(s.menu(), PMM_QUERYITEMRECT, MPFROM2SHORT(i, 0), MPFROMP(&r)))
                layout.parts.push_back({"bar title " + std::to_string(i),
                                        {int(r.xLeft), int(r.yBottom), int(r.xRight - r.xLeft),
                                         int(r.yTop - r.yBottom)}});
        }
        look_at_picture(layout, s, "start");
        s.driver().key_press(Key('o'), pm::driver::mod_alt);
    });
    s.then([&](Session& s) {
        add_surface(layout.parts, s, "options pull-down", newest(s, SurfaceKind::popup));
        s.driver().key_press(Key('n'));
    });
    s.then([&](Session& s) {
        add_surface(layout.parts, s, "options dialog", newest(s, SurfaceKind::dialog));
        s.driver().key_press(Key::end);
        s.driver().key_press(Key::backspace);
        s.driver().key_press(Key::backspace);
        s.driver().type_text(U"0");
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        add_surface(layout.parts, s, "message box", newest(s, SurfaceKind::dialog));
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key('o'), pm::driver::mod_alt);
        s.driver().key_press(Key('b'));
    });
    s.then([&](Session& s) {
        add_surface(layout.parts, s, "about box", newest(s, SurfaceKind::dialog));
        s.driver().key_press(Key::escape);
    });
    s.then([&](Session& s) {
        look_at_picture(layout, s, "end");
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.ended_by_program());
    return layout;
}

std::string describe(const pm::driver::Rect& r) {
    std::ostringstream out;
    out << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return out.str();
}

class DensityTest : public ::testing::TestWithParam<int> {};

TEST_P(DensityTest, TheLayoutIsThePlainLayoutAtTheDensitysSizeAndThePictureTheModels) {
    const int dpi = GetParam();
    const Layout plain = layout_at(pm::driver::plain_dpi);
    const Layout dense = layout_at(dpi);
    EXPECT_TRUE(plain.pictures.empty()) << plain.pictures.front();
    EXPECT_TRUE(dense.pictures.empty()) << dense.pictures.front();
    ASSERT_EQ(plain.parts.size(), dense.parts.size());
    // Text is hinted at each size on its own: every glyph's advance is rounded to a whole
    // pixel, so a width that follows a line of text strays from the exact proportion by up
    // to a third of a pixel per character.
    const auto tolerance = [](double expected) { return 2 + 0.02 * expected; };
    const double ratio = double(dpi) / pm::driver::plain_dpi;
    for (std::size_t i = 0; i < plain.parts.size(); ++i) {
        const pm::driver::Rect& p = plain.parts[i].rect;
        const pm::driver::Rect& d = dense.parts[i].rect;
        const int plain_values[] = {p.x, p.y, p.width, p.height};
        const int dense_values[] = {d.x, d.y, d.width, d.height};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(dense_values[k], plain_values[k] * ratio,
                        tolerance(plain_values[k] * ratio))
                << plain.parts[i].name << ": " << describe(p) << " at 96 dpi, " << describe(d)
                << " at " << dpi;
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, DensityTest, ::testing::Values(144, 192));

pm::driver::Rect find_part(const Layout& layout, const std::string& name) {
    for (const Part& p : layout.parts)
        if (p.name == name)
            return p.rect;
    ADD_FAILURE() << "no " << name << " in the layout";
    return {};
}

bool same(const pm::driver::Rect& a, const pm::driver::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The desktop's density changes while the program runs (the window went to another monitor,
// the user changed the scale): the windows keep their size on the screen, an open pull-down
// closes, the bar and new dialogs are laid out as if the program had started at the new
// density, and the client's picture follows the size WM_SIZE reports.
TEST(DensityChange, WindowsKeepTheirSizeOnTheScreenAndEverythingIsLaidOutAgain) {
    const Layout fresh = layout_at(192);
    reset_drawing_state();
    Session s;
    std::vector<std::string> pictures;
    pm::driver::Rect frame{}, bar{}, client{}, open_dialog{}, new_dialog{}, frame_back{};
    int popups_after = -1;
    s.then([](Session& s) { s.driver().key_press(Key('o'), pm::driver::mod_alt); });
    s.then([](Session& s) { s.driver().set_dots_per_inch(192); });
    s.then([&](Session& s) {
        popups_after = int(s.driver().visible_surfaces(SurfaceKind::popup).size());
        const pm::driver::Rect f = s.driver().surface_rect(s.frame_surface());
        frame = {0, 0, f.width, f.height};
        bar = window_rect(s.menu());
        client = window_rect(s.client());
        if (cxClient != client.width || cyClient != client.height)
            pictures.push_back("WM_SIZE gave " + std::to_string(cxClient) + "x" +
                               std::to_string(cyClient));
        if (const std::string d = picture_differences(s); !d.empty())
            pictures.push_back("after the change: " + d);
        s.driver().key_press(Key('o'), pm::driver::mod_alt);
        s.driver().key_press(Key('b'));
    });
    s.then([&](Session& s) {
        const pm::driver::Rect r = s.driver().surface_rect(newest(s, SurfaceKind::dialog));
        new_dialog = {0, 0, r.width, r.height};
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key('o'), pm::driver::mod_alt);
        s.driver().key_press(Key('n'));
    });
    s.then([](Session& s) { s.driver().set_dots_per_inch(96); });
    s.then([](Session& s) { s.driver().set_dots_per_inch(192); });
    s.then([&](Session& s) {
        const pm::driver::Rect r = s.driver().surface_rect(newest(s, SurfaceKind::dialog));
        open_dialog = {0, 0, r.width, r.height};
        s.driver().key_press(Key::escape);
        s.driver().set_dots_per_inch(96);
    });
    s.then([&](Session& s) {
        const pm::driver::Rect f = s.driver().surface_rect(s.frame_surface());
        frame_back = {0, 0, f.width, f.height};
        if (const std::string d = picture_differences(s); !d.empty())
            pictures.push_back("back at 96 dpi: " + d);
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.ended_by_program());
    EXPECT_EQ(popups_after, 0);
    EXPECT_TRUE(same(frame, find_part(fresh, "frame"))) << describe(frame);
    EXPECT_TRUE(same(bar, find_part(fresh, "frame item 0"))) << describe(bar);
    EXPECT_TRUE(same(client, find_part(fresh, "frame item 1"))) << describe(client);
    EXPECT_TRUE(same(new_dialog, find_part(fresh, "about box"))) << describe(new_dialog);
    // Opened at 192 dpi, then taken to 96 and back: laid out again each time, so exactly.
    const pm::driver::Rect expected = find_part(fresh, "options dialog");
    EXPECT_EQ(open_dialog.width, expected.width);
    EXPECT_EQ(open_dialog.height, expected.height);
    EXPECT_EQ(frame_back.width, 640);
    EXPECT_EQ(frame_back.height, 501);
    EXPECT_TRUE(pictures.empty()) << pictures.front();
}

// The dialogs a user can have open while the density changes, each opened by keyboard from the
// frame in steps, and closed again with the keys that follow.
struct OpenDialog {
    const char* name;
    std::vector<Session::Step> opening;
    std::vector<Key> closing;
};

const std::vector<OpenDialog>& open_dialogs() {
    static const std::vector<OpenDialog> dialogs{
        {"options dialog",
         {[](Session& s) { s.driver().key_press(Key('o'), pm::driver::mod_alt); },
          [](Session& s) { s.driver().key_press(Key('n')); }},
         {Key::escape}},
        {"message box",
         {[](Session& s) { s.driver().key_press(Key('o'), pm::driver::mod_alt); },
          [](Session& s) { s.driver().key_press(Key('n')); },
          [](Session& s) {
              s.driver().key_press(Key::end);
              s.driver().key_press(Key::backspace);
              s.driver().key_press(Key::backspace);
              s.driver().type_text(U"0");
              s.driver().key_press(Key::enter);
          }},
         {Key::enter, Key::escape}},
        {"about box",
         {[](Session& s) { s.driver().key_press(Key('o'), pm::driver::mod_alt); },
          [](Session& s) { s.driver().key_press(Key('b')); }},
         {Key::escape}},
    };
    return dialogs;
}

struct Picture {
    pm::driver::Rect place; // on the screen
    std::vector<std::uint32_t> pixels;
};

Picture newest_dialog(Session& s) {
    const SurfaceId id = newest(s, SurfaceKind::dialog);
    Picture p{s.driver().surface_rect(id), {}};
    for (int y = 0; y < p.place.height; ++y)
        for (int x = 0; x < p.place.width; ++x)
            p.pixels.push_back(s.driver().pixel(id, x, y));
    return p;
}

// Empty when the two pictures are the same, otherwise how they differ.
std::string picture_change(const Picture& expected, const Picture& seen) {
    if (expected.place.width != seen.place.width || expected.place.height != seen.place.height)
        return describe(seen.place) + " instead of " + describe(expected.place);
    int differing = 0;
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
        differing += expected.pixels[i] != seen.pixels[i];
    return differing ? std::to_string(differing) + " pixels differ" : "";
}

void close_program(Session& s, const std::vector<Key>& closing) {
    for (Key key : closing)
        s.driver().key_press(key);
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
}

// The dialog as it looks opened at `dpi` from the start.
const Picture& fresh_dialog(const OpenDialog& dialog, int dpi) {
    static std::map<std::pair<std::string, int>, Picture> pictures;
    const auto key = std::make_pair(std::string(dialog.name), dpi);
    if (auto found = pictures.find(key); found != pictures.end())
        return found->second;
    reset_drawing_state();
    Session s;
    s.driver().set_dots_per_inch(dpi);
    Picture picture;
    for (const Session::Step& step : dialog.opening)
        s.then(step);
    s.then([&](Session& s) {
        picture = newest_dialog(s);
        close_program(s, dialog.closing);
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.ended_by_program()) << dialog.name << " at " << dpi;
    return pictures[key] = picture;
}

// A dialog stays open through a round of changes of density: after each change it looks as
// it would opened at that density, and back at the first density the frame has its first
// size and the dialog its first place.
TEST(DensityRound, AnOpenDialogIsLaidOutAsIfOpenedAtEachDensityAndTheRoundComesBack) {
    const std::vector<std::vector<int>> rounds{
        {96, 144, 192, 120, 96},
        {96, 120, 96},
        {144, 96, 120, 144},
    };
    for (const OpenDialog& dialog : open_dialogs()) {
        for (const std::vector<int>& round : rounds) {
            std::string name = dialog.name;
            for (int dpi : round)
                name += " " + std::to_string(dpi);
            SCOPED_TRACE(name);
            std::vector<Picture> seen;
            pm::driver::Rect first_frame{}, last_frame{};
            reset_drawing_state();
            Session s;
            s.driver().set_dots_per_inch(round.front());
            // A step that leaves the driver nothing to do ends the session: each look comes
            // with the next action.
            s.then([&](Session& s) {
                first_frame = s.driver().surface_rect(s.frame_surface());
                dialog.opening.front()(s);
            });
            for (std::size_t i = 1; i < dialog.opening.size(); ++i)
                s.then(dialog.opening[i]);
            for (std::size_t i = 1; i < round.size(); ++i)
                s.then([&, dpi = round[i]](Session& s) {
                    seen.push_back(newest_dialog(s));
                    s.driver().set_dots_per_inch(dpi);
                });
            s.then([&](Session& s) {
                seen.push_back(newest_dialog(s));
                last_frame = s.driver().surface_rect(s.frame_surface());
                close_program(s, dialog.closing);
            });
            EXPECT_EQ(s.run(), 0);
            EXPECT_TRUE(s.ended_by_program());
            ASSERT_EQ(seen.size(), round.size());
            for (std::size_t i = 0; i < round.size(); ++i)
                EXPECT_EQ(picture_change(fresh_dialog(dialog, round[i]), seen[i]), "")
                    << "at " << round[i] << " dpi, step " << i;
            EXPECT_TRUE(same(last_frame, first_frame))
                << "frame " << describe(last_frame) << ", first " << describe(first_frame);
            EXPECT_TRUE(same(seen.back().place, seen.front().place))
                << "dialog " << describe(seen.back().place) << ", first "
                << describe(seen.front().place);
        }
    }
}

} // namespace

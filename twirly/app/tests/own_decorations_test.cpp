// The main window on a host that leaves its decoration to the program: the frame's own
// sizing border, title bar and close control, how they are laid out and drawn, what pressing
// them asks of the host, and how the title bar shows activation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "message_sequence.h"
#include "picture.h"
#include "pmwin/dialog.h"
#include "pmwin/dialog_paint.h"
#include "pmwin/theme.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::Rect;
using pm::driver::SurfaceKind;
using pm::driver::headless::HeadlessDriver;
namespace edge = pm::driver;

namespace {

using HostRequest = HeadlessDriver::HostRequest;

class OwnDecorationsTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_drawing_state(); }
};

// A window's rectangle in its parent, PM coordinates.
struct Placed {
    LONG x, y, cx, cy;
    bool operator==(const Placed&) const = default;
};

Placed placed(HWND hwnd) {
    const pm::win::Window* w = pm::win::manager().find(hwnd);
    return w ? Placed{w->x, w->y, w->cx, w->cy} : Placed{-1, -1, -1, -1};
}

std::string text_of(const Placed& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.cx) + "x" +
           std::to_string(p.cy);
}

// Where the frame's parts must stand for a frame of cx by cy: the border on every side, the
// title bar under the top border with the close control at its right end, the menu bar
// under the title bar and the client in what remains.
struct Layout {
    Placed title, close, menu, client;
};

Layout expected_layout(LONG cx, LONG cy, LONG menu_cy) {
    const LONG b = pm::win::theme::metrics().size_border;
    const LONG t = pm::win::title_bar_height();
    return Layout{{b, cy - b - t, cx - 2 * b - t, t},
                  {cx - b - t, cy - b - t, t, t},
                  {b, cy - b - t - menu_cy, cx - 2 * b, menu_cy},
                  {b, b, cx - 2 * b, cy - 2 * b - t - menu_cy}};
}

void expect_layout(Session& s, const std::string& what) {
    SCOPED_TRACE(what);
    const Placed frame = placed(s.frame());
    const Layout want = expected_layout(frame.cx, frame.cy, placed(s.menu()).cy);
    EXPECT_EQ(placed(WinWindowFromID(s.frame(), FID_TITLEBAR)), want.title)
        << text_of(placed(WinWindowFromID(s.frame(), FID_TITLEBAR)));
    EXPECT_EQ(placed(WinWindowFromID(s.frame(), FID_SYSMENU)), want.close)
        << text_of(placed(WinWindowFromID(s.frame(), FID_SYSMENU)));
    EXPECT_EQ(placed(s.menu()), want.menu) << text_of(placed(s.menu()));
    EXPECT_EQ(placed(s.client()), want.client) << text_of(placed(s.client()));
    EXPECT_EQ(picture_differences(s), "");
}

// The last WM_SIZE the client received: "WIDTHxHEIGHT".
std::string last_client_size(Session& s) {
    std::string size = "none";
    for (const Received& r : s.received())
        if (r.hwnd == s.client() && r.msg == WM_SIZE)
            size = std::to_string(SHORT1FROMMP(MPFROMLONG(r.mp2))) + "x" +
                   std::to_string(SHORT2FROMMP(MPFROMLONG(r.mp2)));
    return size;
}

TEST_F(OwnDecorationsTest, FrameLaysOutItsOwnDecorationsAndTheClientGetsTheRest) {
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        Session s;
        s.driver().set_dots_per_inch(dpi);
        s.driver().leave_decorations_to_program();
        const int plain_cx = 640 * dpi / 96, plain_cy = 480 * dpi / 96;
        LONG border_before = 0;
        s.then([&](Session& s) {
            // The client opens at its usual size, the decorations around it.
            EXPECT_EQ(s.client_width(), plain_cx);
            EXPECT_EQ(s.client_height(), plain_cy);
            EXPECT_EQ(last_client_size(s),
                      std::to_string(plain_cx) + "x" + std::to_string(plain_cy));
            expect_layout(s, "as opened");
            s.driver().host_resize(s.frame_surface(), 500 * dpi / 96, 300 * dpi / 96);
        });
        s.then([&](Session& s) {
            expect_layout(s, "resized by the host");
            const Placed client = placed(s.client());
            EXPECT_EQ(last_client_size(s),
                      std::to_string(client.cx) + "x" + std::to_string(client.cy));
            // So narrow that the menu bar wraps into more rows.
            s.driver().host_resize(s.frame_surface(), 120 * dpi / 96, 300 * dpi / 96);
        });
        s.then([&](Session& s) {
            expect_layout(s, "narrow");
            // The desktop's density changes under the window: the border and the title bar
            // take their sizes at the new density.
            border_before = pm::win::theme::metrics().size_border;
            s.driver().set_dots_per_inch(dpi == 96 ? 144 : 96);
        });
        s.then([&](Session& s) {
            EXPECT_NE(pm::win::theme::metrics().size_border, border_before);
            expect_layout(s, "at another density");
        });
        EXPECT_EQ(s.run(), 0);
    }
}

TEST_F(OwnDecorationsTest, HostThatDecoratesGetsNoneOfOurs) {
    Session s;
    s.then([](Session& s) {
        EXPECT_EQ(WinWindowFromID(s.frame(), FID_TITLEBAR), NULLHANDLE);
        EXPECT_EQ(WinWindowFromID(s.frame(), FID_SYSMENU), NULLHANDLE);
        const Placed frame = placed(s.frame());
        EXPECT_EQ(placed(s.client()), (Placed{0, 0, 640, 480}));
        EXPECT_EQ(frame.cx, 640);
        EXPECT_EQ(frame.cy, 480 + placed(s.menu()).cy);
    });
    EXPECT_EQ(s.run(), 0);
}

// The host decides on the decoration once it has seen the window: the frame's own
// decorations come and go, and the frame's picture is the one it has when it opens so. Where
// the host leaves the size to the program, the client keeps its size; where it sizes the
// frame with the change, the frame keeps the host's size and the client gets what is left.
TEST_F(OwnDecorationsTest, HostChangingItsMindSwapsTheDecorations) {
    struct Case {
        const char* what;
        int width, height; // what the host gives with the change; 0 leaves it to the program
    };
    for (const Case c :
         {Case{"size left to the program", 0, 0}, Case{"sized by the host as it was", 640, 501},
          Case{"sized by the host anew", 700, 560}}) {
        SCOPED_TRACE(c.what);
        // The reference: opened with its own decorations (at the host's size, if it gives
        // one), and opened decorated by the host.
        std::vector<std::uint32_t> opened_own, opened_host;
        for (const bool own : {true, false}) {
            Session s;
            if (own)
                s.driver().leave_decorations_to_program();
            if (own && c.width > 0)
                s.then([&](Session& s) {
                    s.driver().host_resize(s.frame_surface(), c.width, c.height);
                });
            s.then([&, own](Session& s) {
                (own ? opened_own : opened_host) =
                    s.driver().surface(s.frame_surface()).framebuffer.pixels;
            });
            EXPECT_EQ(s.run(), 0);
        }
        Session s;
        s.then([&](Session& s) {
            s.driver().host_decorate(s.frame_surface(), false, c.width, c.height);
        });
        s.then([&](Session& s) {
            EXPECT_EQ(s.driver().surface(s.frame_surface()).framebuffer.pixels, opened_own)
                << "after the host stopped decorating";
            if (c.width == 0) {
                EXPECT_EQ(s.client_width(), 640);
                EXPECT_EQ(s.client_height(), 480);
            } else {
                EXPECT_EQ(placed(s.frame()).cx, c.width);
                EXPECT_EQ(placed(s.frame()).cy, c.height);
                expect_layout(s, "at the host's size");
            }
            s.driver().host_decorate(s.frame_surface(), true);
        });
        s.then([&](Session& s) {
            EXPECT_EQ(WinWindowFromID(s.frame(), FID_TITLEBAR), NULLHANDLE);
            if (c.width == 0) {
                EXPECT_EQ(s.driver().surface(s.frame_surface()).framebuffer.pixels, opened_host)
                    << "after the host decorated again";
            }
            EXPECT_EQ(placed(s.client()).cx, placed(s.frame()).cx);
        });
        EXPECT_EQ(s.run(), 0);
    }
}

TEST_F(OwnDecorationsTest, PressesAskTheHostToMoveOrResizeByTheRightEdges) {
    // Points of the 648 by 527 frame (surface pixels, top-left origin) as the border, title
    // bar and corners lie at 96 dpi: border 4, title bar 18 (the corners reach 22 along the
    // border).
    enum class Want { nothing, move, resize };
    struct Case {
        const char* what;
        int x, y;
        Want want;
        std::uint8_t edges;
    };
    const int w = 648, h = 527;
    const Case cases[] = {
        {"top-left corner", 0, 0, Want::resize, edge::edge_top | edge::edge_left},
        {"top-right corner", w - 1, 1, Want::resize, edge::edge_top | edge::edge_right},
        {"bottom-left corner", 2, h - 2, Want::resize, edge::edge_bottom | edge::edge_left},
        {"bottom-right corner", w - 1, h - 1, Want::resize, edge::edge_bottom | edge::edge_right},
        {"top edge", w / 2, 0, Want::resize, edge::edge_top},
        {"bottom edge", w / 2, h - 4, Want::resize, edge::edge_bottom},
        {"left edge", 3, h / 2, Want::resize, edge::edge_left},
        {"right edge", w - 4, h / 2, Want::resize, edge::edge_right},
        {"left edge, the corner's last pixel", 0, 21, Want::resize,
         edge::edge_top | edge::edge_left},
        {"left edge, below the corner", 0, 22, Want::resize, edge::edge_left},
        {"top edge, the right corner's first pixel", w - 22, 2, Want::resize,
         edge::edge_top | edge::edge_right},
        {"top edge, left of the right corner", w - 23, 2, Want::resize, edge::edge_top},
        {"bottom edge, the left corner's last pixel", 21, h - 1, Want::resize,
         edge::edge_bottom | edge::edge_left},
        {"title bar", w / 2, 12, Want::move, edge::edge_none},
        {"title bar's first pixel", 4, 4, Want::move, edge::edge_none},
        {"title bar's last pixel", w - 4 - 18 - 1, 21, Want::move, edge::edge_none},
        {"close control", w - 13, 12, Want::nothing, edge::edge_none},
        {"menu bar beside its titles", w - 20, 30, Want::nothing, edge::edge_none},
        {"client", w / 2, h / 2, Want::nothing, edge::edge_none},
        {"client's corner by the border", 4, h - 5, Want::nothing, edge::edge_none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.driver().leave_decorations_to_program();
        s.then([&](Session& s) {
            const Rect frame = s.driver().surface_rect(s.frame_surface());
            ASSERT_EQ(frame.width, w);
            ASSERT_EQ(frame.height, h);
            // From a corner that shows a resize pointer, so that the arrow must come back.
            s.driver().pointer_move(s.frame_surface(), w - 1, h - 1);
            s.driver().pointer_move(s.frame_surface(), c.x, c.y);
            s.driver().pointer_down(s.frame_surface(), c.x, c.y);
        });
        s.then([&](Session& s) {
            EXPECT_EQ(int(s.driver().resize_pointer(s.frame_surface())),
                      c.want == Want::resize ? int(c.edges) : int(edge::edge_none));
            const auto& requests = s.driver().host_requests();
            if (c.want == Want::nothing) {
                EXPECT_TRUE(requests.empty());
                return;
            }
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].surface, s.frame_surface());
            EXPECT_EQ(requests[0].kind,
                      c.want == Want::move ? HostRequest::move : HostRequest::resize);
            EXPECT_EQ(int(requests[0].edges), int(c.edges));
        });
        EXPECT_EQ(s.run(), 0);
    }
}

// What the frame receives on its way out, from the close control and from the host's close
// request alike: the system command, then the close that the client turns into the end.
TEST_F(OwnDecorationsTest, CloseControlEndsTheProgramAsTheHostsCloseRequestDoes) {
    for (const bool by_control : {true, false}) {
        SCOPED_TRACE(by_control ? "close control" : "host's close request");
        Session s;
        s.driver().leave_decorations_to_program();
        HWND frame = NULLHANDLE, client = NULLHANDLE;
        s.then([&](Session& s) {
            frame = s.frame();
            client = s.client();
            s.clear_received();
            if (by_control) {
                const Rect r = s.driver().surface_rect(s.frame_surface());
                s.driver().click(s.frame_surface(), r.width - 13, 12);
            } else {
                s.driver().request_close(s.frame_surface());
            }
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(s.ended_by_program());
        const WindowNames names = [&](HWND hwnd) -> std::string {
            return hwnd == frame ? "frame" : hwnd == client ? "client" : "";
        };
        const Selection keep = [](const std::string&, USHORT msg) {
            return msg == WM_SYSCOMMAND || msg == WM_CLOSE;
        };
        EXPECT_TRUE(ok_sequence(s.received(),
                                {{"frame", WM_SYSCOMMAND, posted | check_mp1, SC_CLOSE},
                                 {"frame", WM_CLOSE, posted},
                                 {"client", WM_CLOSE, sent}},
                                names, keep));
    }
}

TEST_F(OwnDecorationsTest, CloseControlLeftBeforeTheReleaseClosesNothing) {
    Session s;
    s.driver().leave_decorations_to_program();
    std::uint32_t raised = 0;
    s.then([&](Session& s) {
        const Rect r = s.driver().surface_rect(s.frame_surface());
        raised = s.driver().pixel(s.frame_surface(), r.width - 21, 5);
        s.driver().pointer_move(s.frame_surface(), r.width - 13, 12);
        s.driver().pointer_down(s.frame_surface(), r.width - 13, 12);
    });
    s.then([&](Session& s) {
        // Held down: the control shows sunken, its top-left edge dark.
        const Rect r = s.driver().surface_rect(s.frame_surface());
        EXPECT_EQ(s.driver().pixel(s.frame_surface(), r.width - 21, 5),
                  rgb(pm::win::theme::dark_edge_colour));
        EXPECT_EQ(raised, rgb(pm::win::theme::light_edge_colour));
        s.driver().pointer_move(s.frame_surface(), r.width / 2, r.height / 2);
        s.driver().pointer_up(s.frame_surface(), r.width / 2, r.height / 2);
    });
    bool still_running = false;
    s.then([&](Session& s) {
        still_running = true;
        const Rect r = s.driver().surface_rect(s.frame_surface());
        EXPECT_EQ(s.driver().pixel(s.frame_surface(), r.width - 21, 5), raised);
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(still_running);
    for (const Received& r : s.received())
        EXPECT_NE(r.msg, WM_SYSCOMMAND);
}

// The title bar's colour at a point with no text, and whether some pixel of it has the
// text's colour.
struct TitleLook {
    std::uint32_t background = 0;
    bool text_shown = false;
};

TitleLook title_look(Session& s) {
    const HWND title = WinWindowFromID(s.frame(), FID_TITLEBAR);
    const Rect r = pm::win::manager().device_rect(title);
    TitleLook look{s.driver().pixel(s.frame_surface(), r.x + 2, r.y + 2), false};
    const std::uint32_t text = look.background == rgb(pm::win::theme::title_colour)
                                   ? rgb(pm::win::theme::title_text_colour)
                                   : rgb(pm::win::theme::inactive_title_text_colour);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            look.text_shown = look.text_shown || s.driver().pixel(s.frame_surface(), x, y) == text;
    return look;
}

TEST_F(OwnDecorationsTest, TitleBarShowsWhetherTheFrameIsTheActiveWindow) {
    using Action = void (*)(Session&);
    struct Case {
        const char* what;
        Action action;
        bool active;
    };
    const Case cases[] = {
        {"opened", [](Session&) {}, true},
        {"another program took the keyboard", [](Session& s) { s.driver().deactivate(); }, false},
        {"it came back", [](Session& s) { s.driver().activate(); }, true},
        {"a pull-down is open", [](Session& s) { s.driver().key_press(Key::f10); }, true},
        {"the pull-down closed", [](Session& s) { s.driver().key_press(Key::escape); }, true},
        {"the options dialog is open",
         [](Session& s) {
             WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(IDM_NUMINC), MPFROM2SHORT(2, FALSE));
         },
         false},
        {"the dialog closed", [](Session& s) { s.driver().key_press(Key::escape); }, true},
    };
    Session s;
    s.driver().leave_decorations_to_program();
    for (const Case& c : cases) {
        s.then([&c](Session& s) { c.action(s); });
        s.then([&c](Session& s) {
            SCOPED_TRACE(c.what);
            const TitleLook look = title_look(s);
            EXPECT_EQ(look.background, rgb(c.active ? pm::win::theme::title_colour
                                                    : pm::win::theme::inactive_title_colour));
            EXPECT_TRUE(look.text_shown);
        });
    }
    EXPECT_EQ(s.run(), 0);
}

TEST_F(OwnDecorationsTest, BorderTitleAndCloseControlAreDrawnInTheThemesLook) {
    Session s;
    s.driver().leave_decorations_to_program();
    s.then([](Session& s) {
        using namespace pm::win::theme;
        const SurfaceId f = s.frame_surface();
        const Rect r = s.driver().surface_rect(f);
        const auto at = [&](int x, int y) { return s.driver().pixel(f, x, y); };
        struct Spot {
            const char* what;
            int x, y;
            LONG colour;
        };
        const Spot spots[] = {
            {"outline, top-left", 0, 0, outline_colour},
            {"outline, bottom-right", r.width - 1, r.height - 1, outline_colour},
            {"raised bevel, top", r.width / 2, 1, light_edge_colour},
            {"raised bevel, left", 1, r.height / 2, light_edge_colour},
            {"raised bevel, bottom", r.width / 2, r.height - 2, dark_edge_colour},
            {"raised bevel, right", r.width - 2, r.height / 2, dark_edge_colour},
            {"title bar", 6, 6, title_colour},
            {"close control's face", r.width - 20, 8, surface_colour},
            {"close control's cross", r.width - 13, 12, text_colour},
            {"menu bar", r.width - 10, 30, surface_colour},
        };
        for (const Spot& spot : spots)
            EXPECT_EQ(at(spot.x, spot.y), rgb(spot.colour)) << spot.what;
        // The title's ink lies within its width centred in the title bar (the bar less the
        // close control).
        int left = r.width, right = -1;
        for (int y = 4; y < 22; ++y)
            for (int x = 4; x < r.width - 22; ++x)
                if (at(x, y) == rgb(title_text_colour)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const int title_width = pm::win::measure_text("Twirly");
        const int origin = 4 + (r.width - 26 - title_width) / 2;
        EXPECT_GE(left, origin);
        EXPECT_LT(right, origin + title_width);
        EXPECT_GT(right - left, title_width / 2);
    });
    EXPECT_EQ(s.run(), 0);
}

// The message box carries its own title bar on every host: a press on it moves the box, as
// a title bar does; elsewhere in the box it does not.
TEST_F(OwnDecorationsTest, MessageBoxMovesByItsTitleBar) {
    struct Case {
        const char* what;
        int x, y; // from the message box's top-left corner; negative x from its right edge
        bool moves;
    };
    const int border = 3, title = pm::win::title_bar_height();
    const Case cases[] = {
        {"title bar's middle", -1, border + title / 2, true},
        {"title bar's top-left pixel", border, border, true},
        {"title bar's last row", border, border + title - 1, true},
        {"border above the title bar", border - 1, border - 1, false},
        {"below the title bar", border, border + title, false},
    };
    for (const bool own : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (own ? ", frame's own decorations" : ""));
            Session s;
            if (own)
                s.driver().leave_decorations_to_program();
            s.then([](Session& s) {
                WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(IDM_NUMINC), MPFROM2SHORT(2, FALSE));
            });
            s.then([](Session& s) {
                // An empty field brings up the message box over the dialog.
                s.driver().key_press(Key::backspace);
                s.driver().key_press(Key::backspace);
                s.driver().key_press(Key::enter);
            });
            SurfaceId box = pm::driver::no_surface;
            s.then([&](Session& s) {
                const auto dialogs = s.driver().visible_surfaces(SurfaceKind::dialog);
                ASSERT_EQ(dialogs.size(), 2u);
                box = dialogs.back();
                const Rect r = s.driver().surface_rect(box);
                const int x = c.x < 0 ? r.width / 2 : c.x;
                s.driver().pointer_move(box, x, c.y);
                s.driver().pointer_down(box, x, c.y);
            });
            s.then([&](Session& s) {
                const auto& requests = s.driver().host_requests();
                if (!c.moves) {
                    EXPECT_TRUE(requests.empty());
                    return;
                }
                ASSERT_EQ(requests.size(), 1u);
                EXPECT_EQ(requests[0].kind, HostRequest::move);
                EXPECT_EQ(requests[0].surface, box);
            });
            EXPECT_EQ(s.run(), 0);
        }
    }
}

TEST_F(OwnDecorationsTest, TitleBarShowsTheFramesTextAsItChanges) {
    Session s;
    s.driver().leave_decorations_to_program();
    int first_ink = 0;
    // The title's pixels in the title bar's text colour.
    const auto ink = [](Session& s) {
        const HWND title = WinWindowFromID(s.frame(), FID_TITLEBAR);
        const Rect r = pm::win::manager().device_rect(title);
        int n = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                n += s.driver().pixel(s.frame_surface(), x, y) ==
                     rgb(pm::win::theme::title_text_colour);
        return n;
    };
    s.then([&](Session& s) {
        first_ink = ink(s);
        WinSetWindowText(s.frame(), "Twirly - a much longer title than before");
    });
    s.then([&](Session& s) {
        EXPECT_GT(ink(s), 2 * first_ink);
        EXPECT_EQ(s.driver().surface(s.frame_surface()).spec.title,
                  "Twirly - a much longer title than before");
    });
    EXPECT_EQ(s.run(), 0);
}

} // namespace

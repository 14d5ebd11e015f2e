// The window manager on its own: windows, the queue, painting and input, with a small test
// window class that records what it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "driver/headless/headless_driver.h"
#include "pmgpi.h"
#include "pmgpi/presentation_space.h"
#include "pmwin.h"
#include "pmwin/window_manager.h"

namespace {

using pm::driver::headless::HeadlessDriver;

struct Seen {
    HWND hwnd;
    USHORT msg;
    std::uintptr_t mp1, mp2;
};

std::vector<Seen> g_seen;
LONG g_paint_color = CLR_RED;

MRESULT EXPENTRY recording_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    g_seen.push_back(Seen{hwnd, msg, reinterpret_cast<std::uintptr_t>(mp1),
                          reinterpret_cast<std::uintptr_t>(mp2)});
    if (msg == WM_PAINT) {
        // Paints its whole area, whatever is invalid: the presentation space must clip.
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        POINTL origin{0, 0}, corner{r.xRight + 50, r.yTop + 50};
        GpiSetColor(hps, g_paint_color);
        GpiMove(hps, &origin);
        GpiBox(hps, DRO_FILL, &corner, 0, 0);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class WindowManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_seen.clear();
        g_paint_color = CLR_RED;
        auto driver = std::make_unique<HeadlessDriver>();
        m_driver = driver.get();
        pm::win::use_driver(std::move(driver));
        m_hab = WinInitialize(0);
        ASSERT_TRUE(WinRegisterClass(m_hab, "Recorder", recording_proc, 0, 0));
        ASSERT_TRUE(WinRegisterClass(m_hab, "Resizer", recording_proc, CS_SIZEREDRAW, 0));
    }
    void TearDown() override { WinTerminate(m_hab); }

    HWND top(LONG cx = 200, LONG cy = 100) {
        return WinCreateWindow(HWND_DESKTOP, "Recorder", "top", WS_VISIBLE, 100, 100, cx, cy,
                               NULLHANDLE, 0, nullptr);
    }

    // Dispatches everything that is ready, paints included, without waiting for input.
    void settle() {
        QMSG q;
        m_driver->set_idle_handler([](HeadlessDriver&) {});
        while (WinGetMsg(m_hab, &q, NULLHANDLE, 0, 0))
            WinDispatchMsg(m_hab, &q);
    }

    std::uint32_t pixel(HWND hwnd, int x, int y) {
        const pm::driver::Rect r = pm::win::manager().device_rect(hwnd);
        const HWND t = pm::win::manager().top_level(hwnd);
        return m_driver->pixel(pm::win::manager().find(t)->surface, r.x + x,
                               r.y + r.height - 1 - y);
    }

    std::vector<USHORT> messages_to(HWND hwnd) {
        std::vector<USHORT> out;
        for (const Seen& s : g_seen)
            if (s.hwnd == hwnd)
                out.push_back(s.msg);
        return out;
    }

    HeadlessDriver* m_driver = nullptr;
    HAB m_hab = NULLHANDLE;
};

TEST_F(WindowManagerTest, PostedMessagesComeBeforePaintAndQuitEndsTheLoop) {
    const HWND w = top();
    WinPostMsg(w, (WM_USER + 1), MPFROMSHORT(1), MPVOID);
    WinPostMsg(w, (WM_USER + 1), MPFROMSHORT(2), MPVOID);
    QMSG q;
    ASSERT_TRUE(WinGetMsg(m_hab, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, (WM_USER + 1));
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 1);
    ASSERT_TRUE(WinGetMsg(m_hab, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 2);
    ASSERT_TRUE(WinGetMsg(m_hab, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, WM_PAINT);
    EXPECT_EQ(q.hwnd, w);
    WinDispatchMsg(m_hab, &q);

    // The default handling of WM_CLOSE posts the quit message.
    WinSendMsg(w, WM_CLOSE, MPVOID, MPVOID);
    EXPECT_FALSE(WinGetMsg(m_hab, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, WM_QUIT);
}

TEST_F(WindowManagerTest, PaintIsClippedToTheInvalidPartAndTheWindow) {
    const HWND parent = top(200, 100);
    const HWND child =
        WinCreateWindow(parent, "Recorder", "", WS_VISIBLE, 20, 10, 50, 40, parent, 7, nullptr);
    settle();
    EXPECT_EQ(pixel(parent, 0, 0), pm::gpi::rgb_of(CLR_RED));
    EXPECT_EQ(pixel(child, 0, 0), pm::gpi::rgb_of(CLR_RED));

    // Only the invalid part of the parent changes, though its procedure paints all of it;
    // the child under the invalid part is painted again over it.
    g_paint_color = CLR_BLUE;
    RECTL part{0, 0, 30, 20};
    WinInvalidateRect(parent, &part, FALSE);
    g_seen.clear();
    settle();
    EXPECT_EQ(pixel(parent, 0, 0), pm::gpi::rgb_of(CLR_BLUE));
    EXPECT_EQ(pixel(parent, 29, 19), pm::gpi::rgb_of(CLR_BLUE));
    EXPECT_EQ(pixel(parent, 30, 0), pm::gpi::rgb_of(CLR_RED));
    EXPECT_EQ(pixel(parent, 0, 20), pm::gpi::rgb_of(CLR_RED));
    EXPECT_EQ(pixel(parent, 199, 99), pm::gpi::rgb_of(CLR_RED));
    EXPECT_EQ(messages_to(parent), std::vector<USHORT>{WM_PAINT});
    EXPECT_EQ(messages_to(child), std::vector<USHORT>{WM_PAINT});

    // A child's paint never reaches beyond the child, although it fills past its corner.
    g_paint_color = CLR_GREEN;
    WinInvalidateRect(child, nullptr, FALSE);
    settle();
    EXPECT_EQ(pixel(child, 49, 39), pm::gpi::rgb_of(CLR_GREEN));
    EXPECT_EQ(pixel(parent, 70, 10), pm::gpi::rgb_of(CLR_RED));
    EXPECT_EQ(pixel(parent, 20, 50), pm::gpi::rgb_of(CLR_RED));
}

// A child that paints nothing, so that what lies under it shows whether its parent painted
// there.
MRESULT EXPENTRY painting_nothing_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(WindowManagerTest, AParentThatClipsItsChildrenPaintsOnlyAroundThem) {
    ASSERT_TRUE(WinRegisterClass(m_hab, "Blank", painting_nothing_proc, 0, 0));
    const std::uint32_t red = pm::gpi::rgb_of(CLR_RED);
    const struct {
        const char* what;
        ULONG parent_style;
        LONG x, y, cx, cy; // the child in its parent, which is 200 by 100
        std::uint32_t under_child;
    } cases[] = {
        {"no clipping", 0, 0, 80, 200, 20, red},
        // What is left of the parent is one rectangle.
        {"a band", WS_CLIPCHILDREN, 0, 80, 200, 20, HeadlessDriver::unpainted},
        // What is left is a frame around the child.
        {"an island", WS_CLIPCHILDREN, 50, 30, 100, 40, HeadlessDriver::unpainted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND parent =
            WinCreateWindow(HWND_DESKTOP, "Recorder", "", WS_VISIBLE | c.parent_style, 0, 0, 200,
                            100, NULLHANDLE, 0, nullptr);
        const HWND child = WinCreateWindow(parent, "Blank", "", WS_VISIBLE, c.x, c.y, c.cx, c.cy,
                                           parent, 1, nullptr);
        settle();
        EXPECT_EQ(pixel(child, 0, 0), c.under_child);
        EXPECT_EQ(pixel(child, c.cx - 1, c.cy - 1), c.under_child);
        EXPECT_EQ(pixel(parent, 0, 0), red);
        EXPECT_EQ(pixel(parent, 199, 0), red);
        EXPECT_EQ(pixel(parent, 0, 79), red);
        EXPECT_EQ(pixel(parent, c.x, c.y - 1), red);
        WinDestroyWindow(parent);
    }
}

// The host sees the pixels only once everything is painted; an expose asks for the pixels
// again, not for paints.
TEST_F(WindowManagerTest, PaintsArePresentedTogetherWhenIdleAndExposesOnlyPresent) {
    const HWND parent = top(200, 100);
    WinCreateWindow(parent, "Recorder", "", WS_VISIBLE, 20, 10, 50, 40, parent, 7, nullptr);
    const auto surface = pm::win::manager().find(parent)->surface;
    settle();
    EXPECT_EQ(m_driver->present_count(surface), 1);
    EXPECT_TRUE(m_driver->surface(surface).visible);

    RECTL left{0, 0, 10, 10}, right{190, 90, 200, 100};
    WinInvalidateRect(parent, &left, FALSE);
    WinInvalidateRect(parent, &right, FALSE);
    settle();
    EXPECT_EQ(m_driver->present_count(surface), 2);
    const pm::driver::Rect united = m_driver->surface(surface).last_present;
    EXPECT_EQ(united.x, 0);
    EXPECT_EQ(united.y, 0);
    EXPECT_EQ(united.width, 200);
    EXPECT_EQ(united.height, 100);

    g_seen.clear();
    m_driver->host_expose(surface);
    settle();
    EXPECT_EQ(m_driver->present_count(surface), 3);
    EXPECT_EQ(m_driver->surface(surface).last_present.width, 200);
    EXPECT_EQ(messages_to(parent), std::vector<USHORT>{});
}

TEST_F(WindowManagerTest, SizeRedrawClassesAreInvalidatedOnEverySizeChange) {
    const HWND parent = top(300, 200);
    const HWND redraw =
        WinCreateWindow(parent, "Resizer", "", WS_VISIBLE, 100, 0, 50, 50, parent, 2, nullptr);
    settle();
    g_seen.clear();
    // Shrinking uncovers nothing of a size-redraw window, yet all of it is painted again.
    WinSetWindowPos(redraw, 100, 0, 40, 40);
    QMSG q;
    std::vector<HWND> painted;
    m_driver->set_idle_handler([](HeadlessDriver&) {});
    while (WinGetMsg(m_hab, &q, NULLHANDLE, 0, 0)) {
        if (q.msg == WM_PAINT)
            painted.push_back(q.hwnd);
        WinDispatchMsg(m_hab, &q);
    }
    EXPECT_NE(std::find(painted.begin(), painted.end(), redraw), painted.end());
    const auto to_redraw = messages_to(redraw);
    ASSERT_FALSE(to_redraw.empty());
    EXPECT_EQ(to_redraw.front(), WM_SIZE);
    const Seen& size = *std::find_if(g_seen.begin(), g_seen.end(),
                                     [&](const Seen& s) { return s.hwnd == redraw; });
    EXPECT_EQ(size.mp1, 50u | (50u << 16)); // old size
    EXPECT_EQ(size.mp2, 40u | (40u << 16)); // new size
}

// The program's move and the host's resize are one path: the same messages, the same paint.
TEST_F(WindowManagerTest, AHostResizeGivesWhatWinSetWindowPosGives) {
    const struct {
        const char* how;
        bool by_host;
    } cases[] = {{"WinSetWindowPos", false}, {"the host", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const HWND w = top(200, 100);
        const auto surface = pm::win::manager().find(w)->surface;
        settle();
        g_seen.clear();
        if (c.by_host)
            m_driver->host_resize(surface, 120, 80);
        else
            WinSetWindowPos(w, 100, 120, 120, 80);
        settle();
        ASSERT_EQ(messages_to(w), (std::vector<USHORT>{WM_SIZE, WM_PAINT}));
        EXPECT_EQ(g_seen[0].mp1, 200u | (100u << 16));
        EXPECT_EQ(g_seen[0].mp2, 120u | (80u << 16));
        RECTL r;
        WinQueryWindowRect(w, &r);
        EXPECT_EQ(r.xRight, 120);
        EXPECT_EQ(r.yTop, 80);
        EXPECT_EQ(m_driver->surface_rect(surface).width, 120);
        EXPECT_EQ(pixel(w, 119, 79), pm::gpi::rgb_of(CLR_RED));
        WinDestroyWindow(w);
    }
}

// The density changes while windows are up: each window's rectangle derives from the one it
// was last given and the density then, so a round of changes comes back to it exactly, and a
// size the host gave at another density holds as the host gave it.
TEST_F(WindowManagerTest, ARoundOfDensitiesBringsEveryWindowBackToWhatItWasGiven) {
    enum class Host { nothing, resizes, moves };
    const struct {
        const char* what;
        Host host;
        int cx, cy; // the top-level window's size back at 96 dpi
    } cases[] = {
        {"nothing between", Host::nothing, 201, 101},
        {"the host resizes it to 450x225 at 144 dpi", Host::resizes, 300, 150},
        {"the host moves it at 144 dpi", Host::moves, 201, 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND w = top(201, 101);
        const HWND child =
            WinCreateWindow(w, "Recorder", "", WS_VISIBLE, 13, 7, 37, 23, w, 1, nullptr);
        const auto surface = pm::win::manager().find(w)->surface;
        settle();
        pm::driver::Rect corner = m_driver->surface_rect(surface);
        for (int dpi : {144, 192, 120, 96}) {
            m_driver->set_dots_per_inch(dpi);
            settle();
            if (dpi == 144 && c.host == Host::resizes)
                m_driver->host_resize(surface, 450, 225);
            if (dpi == 144 && c.host == Host::moves) {
                corner = {corner.x - 50, corner.y + 30, 0, 0};
                m_driver->host_move(surface, corner.x, corner.y);
            }
            settle();
        }
        const pm::driver::Rect r = m_driver->surface_rect(surface);
        EXPECT_EQ(r.width, c.cx);
        EXPECT_EQ(r.height, c.cy);
        EXPECT_EQ(r.x, corner.x);
        EXPECT_EQ(r.y, corner.y);
        const pm::win::Window* cw = pm::win::manager().find(child);
        ASSERT_NE(cw, nullptr);
        EXPECT_EQ((std::vector<LONG>{cw->x, cw->y, cw->cx, cw->cy}),
                  (std::vector<LONG>{13, 7, 37, 23}));
        WinDestroyWindow(w);
    }
}

// As in PM, the focus leaves a window before it is destroyed: to its parent (or, for a
// top-level window, its owner), and both hear of it; a capture it holds ends.
TEST_F(WindowManagerTest, DestroyingTheFocusWindowHandsTheFocusOnFirst) {
    const HWND parent = top();
    const HWND child =
        WinCreateWindow(parent, "Recorder", "", WS_VISIBLE, 0, 0, 10, 10, parent, 5, nullptr);
    const HWND owned =
        WinCreateWindow(HWND_DESKTOP, "Recorder", "", WS_VISIBLE, 0, 0, 20, 20, parent, 0, nullptr);
    settle();
    const struct {
        const char* what;
        HWND focus, destroyed, next;
    } cases[] = {
        {"a child", child, child, parent},
        {"an owned window", owned, owned, parent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WinSetFocus(HWND_DESKTOP, c.focus);
        WinSetCapture(HWND_DESKTOP, c.focus);
        g_seen.clear();
        WinDestroyWindow(c.destroyed);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c.next);
        EXPECT_EQ(pm::win::manager().capture(), NULLHANDLE);
        EXPECT_FALSE(m_driver->pointer_captured());
        ASSERT_EQ(g_seen.size(), 3u);
        EXPECT_EQ(g_seen[0].hwnd, c.destroyed);
        EXPECT_EQ(g_seen[0].msg, WM_SETFOCUS);
        EXPECT_EQ(g_seen[0].mp2, unsigned(FALSE));
        EXPECT_EQ(g_seen[1].hwnd, c.next);
        EXPECT_EQ(g_seen[1].msg, WM_SETFOCUS);
        EXPECT_EQ(g_seen[1].mp2, unsigned(TRUE));
        EXPECT_EQ(g_seen[2].hwnd, c.destroyed);
        EXPECT_EQ(g_seen[2].msg, WM_DESTROY);
    }
}

TEST_F(WindowManagerTest, DestroyingAWindowDestroysItsChildrenAndFreesTheirHandles) {
    const HWND parent = top();
    const HWND child =
        WinCreateWindow(parent, "Recorder", "", WS_VISIBLE, 0, 0, 10, 10, parent, 5, nullptr);
    const HWND grandchild =
        WinCreateWindow(child, "Recorder", "", WS_VISIBLE, 0, 0, 5, 5, child, 6, nullptr);
    EXPECT_EQ(WinQueryWindow(child, QW_PARENT, FALSE), parent);
    EXPECT_EQ(WinWindowFromID(parent, 5), child);
    EXPECT_EQ(WinWindowFromID(child, 6), grandchild);
    const std::size_t surfaces = m_driver->surfaces().size();
    g_seen.clear();
    EXPECT_TRUE(WinDestroyWindow(parent));
    EXPECT_EQ(messages_to(parent), std::vector<USHORT>{WM_DESTROY});
    EXPECT_EQ(messages_to(child), std::vector<USHORT>{WM_DESTROY});
    EXPECT_EQ(messages_to(grandchild), std::vector<USHORT>{WM_DESTROY});
    EXPECT_EQ(WinQueryWindow(child, QW_PARENT, FALSE), NULLHANDLE);
    EXPECT_FALSE(WinDestroyWindow(grandchild));
    EXPECT_EQ(m_driver->surfaces().size(), surfaces - 1);
}

// Hosts report the resting pointer again when a window appears under it.
TEST_F(WindowManagerTest, APointerReportedAgainWhereItRestsIsNoMovement) {
    const auto surface_of = [](HWND hwnd) { return pm::win::manager().find(hwnd)->surface; };
    const HWND under = top();
    settle();
    g_seen.clear();
    m_driver->pointer_move(surface_of(under), 30, 40);
    m_driver->pointer_move(surface_of(under), 30, 40);
    settle();
    EXPECT_EQ(messages_to(under), std::vector<USHORT>{WM_MOUSEMOVE});

    // A window that appears under it hears of it once: the pointer is new to that window.
    const HWND over = top();
    settle();
    g_seen.clear();
    m_driver->pointer_move(surface_of(over), 30, 40);
    m_driver->pointer_move(surface_of(over), 30, 40);
    settle();
    EXPECT_EQ(messages_to(over), std::vector<USHORT>{WM_MOUSEMOVE});

    // The capture hears of movement only, whichever window the host reports the pointer over.
    WinSetCapture(HWND_DESKTOP, under);
    const HWND third = top();
    settle();
    g_seen.clear();
    m_driver->pointer_move(surface_of(third), 30, 40);
    m_driver->pointer_move(surface_of(third), 31, 40);
    settle();
    std::vector<std::uintptr_t> moves;
    for (const Seen& s : g_seen)
        if (s.msg == WM_MOUSEMOVE)
            moves.push_back(s.hwnd == under ? s.mp1 : 0);
    // Device (31, 40) of a 100-pixel-high surface is window point (31, 59).
    EXPECT_EQ(moves, std::vector<std::uintptr_t>{31u | (59u << 16)});
}

TEST_F(WindowManagerTest, PointerAndKeysReachTheRightWindowInItsCoordinates) {
    const HWND parent = top(200, 100);
    const HWND child =
        WinCreateWindow(parent, "Recorder", "", WS_VISIBLE, 20, 10, 50, 40, parent, 7, nullptr);
    settle();
    WinSetFocus(HWND_DESKTOP, child);
    const auto surface = pm::win::manager().find(parent)->surface;
    g_seen.clear();
    // Device (25, 85) of a 100-pixel-high surface is the parent's (25, 14), the child's (5, 4).
    m_driver->click(surface, 25, 85);
    m_driver->key_press(pm::driver::Key::left);
    m_driver->type_text(U"é");
    settle();
    std::vector<Seen> to_child;
    for (const Seen& s : g_seen)
        if (s.hwnd == child && s.msg != WM_PAINT)
            to_child.push_back(s);
    ASSERT_GE(to_child.size(), 4u);
    EXPECT_EQ(to_child[0].msg, WM_MOUSEMOVE);
    EXPECT_EQ(to_child[1].msg, WM_BUTTON1DOWN);
    EXPECT_EQ(to_child[1].mp1, 5u | (4u << 16));
    EXPECT_EQ(to_child[2].msg, WM_BUTTON1UP);
    std::vector<std::pair<USHORT, std::uintptr_t>> chars;
    for (const Seen& s : to_child)
        if (s.msg == WM_CHAR && !(SHORT1FROMMP(reinterpret_cast<MPARAM>(s.mp1)) & KC_KEYUP))
            chars.emplace_back(SHORT1FROMMP(reinterpret_cast<MPARAM>(s.mp1)), s.mp2);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_TRUE(chars[0].first & KC_VIRTUALKEY);
    EXPECT_EQ(chars[0].second >> 16, unsigned(VK_LEFT));
    EXPECT_TRUE(chars[1].first & KC_CHAR);
    EXPECT_EQ(chars[1].second & 0xFFFF, 0x82u); // é in code page 850
}

} // namespace

/*
 * Drives the in-memory display driver as a program and a scripted user would, and checks both the
 * stored surface state and the events that come out. Most tests simulate actions first and then
 * read the queue, either in one go through drain() or step by step with next_event where the idle
 * handler matters. The keyboard test relies on expect_keys emptying the queue, so that each check
 * sees just the events pushed since the one before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "driver/headless/headless_driver.h"

namespace pm::driver::headless {
namespace {

Event event_of(EventType type, SurfaceId surface = no_surface) {
    Event e;
    e.type = type;
    e.surface = surface;
    return e;
}

// Reads without waiting, so the idle handler never runs and no quit event is added; the loop ends
// once the queue is empty.
std::vector<Event> drain(HeadlessDriver& driver) {
    std::vector<Event> events;
    Event e;
    while (driver.next_event(e, false))
        events.push_back(e);
    return events;
}

TEST(HeadlessDriver, SurfacesKeepTheirSpecAndFramebuffer) {
    HeadlessDriver driver;
    EXPECT_EQ(driver.name(), "headless");
    EXPECT_EQ(driver.screen().width, 1920);
    EXPECT_EQ(driver.screen().height, 1080);

    const SurfaceId frame = driver.create_surface({SurfaceKind::frame, "Twirly", {10, 20, 64, 48}});
    const SurfaceId popup = driver.create_surface({SurfaceKind::popup, "", {30, 40, 16, 8}, frame});
    EXPECT_NE(frame, popup);
    // Surfaces are listed in the order they were created.
    EXPECT_EQ(driver.surfaces(), (std::vector<SurfaceId>{frame, popup}));
    EXPECT_EQ(driver.framebuffer(frame).width, 64);
    EXPECT_EQ(driver.framebuffer(frame).height, 48);
    EXPECT_EQ(driver.framebuffer(frame).pixels.size(), 64u * 48u);
    EXPECT_FALSE(driver.surface(frame).visible);
    EXPECT_EQ(driver.surface(popup).spec.owner, frame);

    // Has to come before show_surface, which asserts that a surface was presented at least once.
    // It is also the first of the three presents counted further down.
    driver.present(frame, {0, 0, 64, 48});
    driver.show_surface(frame, true);
    // The two escaped bytes are the UTF-8 form of U+00E9; the title has to come back byte for
    // byte.
    driver.set_title(frame, "Twirly \xC3\xA9");
    EXPECT_TRUE(driver.surface(frame).visible);
    EXPECT_EQ(driver.surface(frame).spec.title, "Twirly \xC3\xA9");
    EXPECT_EQ(driver.visible_surfaces(SurfaceKind::frame), (std::vector<SurfaceId>{frame}));
    // The popup exists but was never shown, so it is not listed.
    EXPECT_TRUE(driver.visible_surfaces(SurfaceKind::popup).empty());

    // Moving keeps the pixels; a new size gives a new framebuffer of that size.
    driver.framebuffer(frame).at(3, 4) = 0xABCDEF;
    // Same size at a new place, so the pixel written above has to survive.
    driver.move_surface(frame, {100, 200, 64, 48});
    EXPECT_EQ(driver.surface_rect(frame).x, 100);
    EXPECT_EQ(driver.pixel(frame, 3, 4), 0xABCDEFu);
    driver.move_surface(frame, {100, 200, 80, 30});
    EXPECT_EQ(driver.framebuffer(frame).width, 80);
    EXPECT_EQ(driver.framebuffer(frame).height, 30);
    EXPECT_EQ(driver.framebuffer(frame).pixels.size(), 80u * 30u);

    driver.present(frame, {0, 0, 80, 30});
    // A partial present counts like a full one, and last_present keeps only this latest rectangle.
    driver.present(frame, {1, 2, 3, 4});
    EXPECT_EQ(driver.present_count(frame), 3);
    EXPECT_EQ(driver.present_count(popup), 0);
    EXPECT_EQ(driver.surface(frame).last_present.width, 3);

    driver.set_focus(popup);
    driver.capture_pointer(true);
    EXPECT_EQ(driver.focus(), popup);
    EXPECT_TRUE(driver.pointer_captured());
    // The popup holds the focus at this point, so destroying it has to reset the focus to
    // no_surface.
    driver.destroy_surface(popup);
    EXPECT_EQ(driver.focus(), no_surface);
    EXPECT_FALSE(driver.has_surface(popup));
    EXPECT_EQ(driver.surfaces(), (std::vector<SurfaceId>{frame}));
}

TEST(HeadlessDriver, EventsComeInOrderThenNoneWithoutWaiting) {
    HeadlessDriver driver;
    const SurfaceId s = driver.create_surface({SurfaceKind::frame, "", {0, 0, 10, 10}});
    driver.push_event(event_of(EventType::exposed, s));
    driver.click(s, 4, 5);
    driver.request_close(s);
    const auto events = drain(driver);
    // One exposed event, three from click() and one close request.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, EventType::exposed);
    EXPECT_EQ(events[1].type, EventType::pointer_move);
    EXPECT_EQ(events[2].type, EventType::pointer_down);
    EXPECT_EQ(events[3].type, EventType::pointer_up);
    EXPECT_EQ(events[4].type, EventType::close_request);
    // Indexes 1 to 3 are the move, press and release of click(), which share one position.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(events[i].surface, s);
        EXPECT_EQ(events[i].x, 4);
        EXPECT_EQ(events[i].y, 5);
    }
    EXPECT_EQ(events[2].button, 1);
    Event e;
    EXPECT_FALSE(driver.next_event(e, false));
}

TEST(HeadlessDriver, IdleHandlerPlaysTheUserThenQuitEndsTheRun) {
    HeadlessDriver driver;
    const SurfaceId s = driver.create_surface({SurfaceKind::frame, "", {0, 0, 10, 10}});
    int idle_calls = 0;
    // Acts on its first call only, so the second time the queue runs dry nothing is added and the
    // driver has to end the run.
    driver.set_idle_handler([&](HeadlessDriver& d) {
        ++idle_calls;
        if (idle_calls == 1)
            d.host_resize(s, 20, 15);
    });
    Event e;
    // Not waiting never runs the handler.
    EXPECT_FALSE(driver.next_event(e, false));
    EXPECT_EQ(idle_calls, 0);

    // The queue is empty, so the handler runs, and its host_resize queues a resized and an exposed
    // event; this call returns the first.
    ASSERT_TRUE(driver.next_event(e, true));
    EXPECT_EQ(idle_calls, 1);
    EXPECT_EQ(e.type, EventType::resized);
    EXPECT_EQ(e.width, 20);
    EXPECT_EQ(e.height, 15);
    EXPECT_EQ(driver.framebuffer(s).width, 20);
    // The host lost the pixels of the old size, as a display server reports.
    ASSERT_TRUE(driver.next_event(e, true));
    // The exposed event was still waiting in the queue, so the handler was not needed again.
    EXPECT_EQ(idle_calls, 1);
    EXPECT_EQ(e.type, EventType::exposed);
    EXPECT_EQ(e.surface, s);

    ASSERT_TRUE(driver.next_event(e, true));
    EXPECT_EQ(idle_calls, 2);
    EXPECT_EQ(e.type, EventType::quit);
    // Quit is made afresh rather than queued, so each further waiting call on the empty queue
    // returns it again.
    ASSERT_TRUE(driver.next_event(e, true));
    EXPECT_EQ(e.type, EventType::quit);
}

// Without a handler nothing could ever fill the queue, so a waiting call returns quit instead of
// blocking.
TEST(HeadlessDriver, WaitingWithNoHandlerQuits) {
    HeadlessDriver driver;
    Event e;
    ASSERT_TRUE(driver.next_event(e, true));
    EXPECT_EQ(e.type, EventType::quit);
}

// One expected event. `ch` is compared only for text events and `key` only for the others, so the
// field that does not apply is just a filler.
struct KeyRow {
    EventType type;
    Key key;
    std::uint8_t mods;
    char32_t ch;
};

void expect_keys(HeadlessDriver& driver, SurfaceId focus, const std::vector<KeyRow>& rows) {
    const auto events = drain(driver);
    // Stops the helper when the counts differ, because the loop below indexes the events by row
    // number.
    ASSERT_EQ(events.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(events[i].type, rows[i].type) << i;
        EXPECT_EQ(events[i].surface, focus) << i;
        EXPECT_EQ(events[i].mods, rows[i].mods) << i;
        if (rows[i].type == EventType::text)
            EXPECT_EQ(events[i].ch, rows[i].ch) << i;
        else
            EXPECT_EQ(events[i].key, rows[i].key) << i;
    }
}

TEST(HeadlessDriver, KeyPressesAsAKeyboardMakesThem) {
    HeadlessDriver driver;
    const SurfaceId s = driver.create_surface({SurfaceKind::dialog, "", {0, 0, 10, 10}});
    // Key and text events carry the focused surface, which expect_keys compares on every row.
    driver.set_focus(s);
    using T = EventType;

    driver.key_press(static_cast<Key>('a'));
    expect_keys(driver, s,
                {{T::key_down, Key{'a'}, mod_none, 0},
                 {T::text, Key::none, 0, U'a'},
                 {T::key_up, Key{'a'}, mod_none, 0}});

    // F10 types no character, so no text event comes between down and up.
    driver.key_press(Key::f10);
    expect_keys(driver, s,
                {{T::key_down, Key::f10, mod_none, 0}, {T::key_up, Key::f10, mod_none, 0}});

    // Alt's own key_down already includes mod_alt and its key_up no longer does. There is no text
    // event, because Alt is held.
    driver.key_press(static_cast<Key>('o'), mod_alt);
    expect_keys(driver, s,
                {{T::key_down, Key::alt, mod_alt, 0},
                 {T::key_down, Key{'o'}, mod_alt, 0},
                 {T::key_up, Key{'o'}, mod_alt, 0},
                 {T::key_up, Key::alt, mod_none, 0}});

    // Here Alt is the key itself and `mods` is empty, so the events carry no modifier at all.
    driver.key_press(Key::alt);
    expect_keys(driver, s,
                {{T::key_down, Key::alt, mod_none, 0}, {T::key_up, Key::alt, mod_none, 0}});

    // 'A' and '?' need Shift and make five events each, '1' makes three, and 'é' has no key on the
    // layout and makes one: fourteen in all.
    driver.type_text(U"A1?é");
    expect_keys(driver, s,
                {{T::key_down, Key::shift, mod_shift, 0},
                 {T::key_down, Key{'a'}, mod_shift, 0},
                 {T::text, Key::none, mod_shift, U'A'},
                 {T::key_up, Key{'a'}, mod_shift, 0},
                 {T::key_up, Key::shift, mod_none, 0},
                 {T::key_down, Key{'1'}, mod_none, 0},
                 {T::text, Key::none, 0, U'1'},
                 {T::key_up, Key{'1'}, mod_none, 0},
                 {T::key_down, Key::shift, mod_shift, 0},
                 {T::key_down, Key{'/'}, mod_shift, 0},
                 {T::text, Key::none, mod_shift, U'?'},
                 {T::key_up, Key{'/'}, mod_shift, 0},
                 {T::key_up, Key::shift, mod_none, 0},
                 {T::text, Key::none, 0, U'é'}});
}

} // namespace
} // namespace pm::driver::headless

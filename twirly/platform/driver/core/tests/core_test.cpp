// What the drivers share: the surface table, the event queue with its one report of a lost
// display, the one-at-a-time rule, the rectangle union, and which typed characters are text.
#include <gtest/gtest.h>

#include "driver/core/event_queue.h"
#include "driver/core/one_at_a_time.h"
#include "driver/core/surface_table.h"
#include "driver/core/typed_text.h"

using namespace pm::driver;

namespace {

// The least a record needs for SurfaceTable::framebuffer(), plus a tag that shows whether its
// contents survive changes to the table.
struct Record {
    Framebuffer framebuffer;
    int tag = 0;
};

} // namespace

TEST(SurfaceTable, IdsAreNeverGivenTwiceAndAGoneSurfaceHasTheEmptyFramebuffer) {
    core::SurfaceTable<Record> table;
    SurfaceId first = no_surface, second = no_surface;
    table.add(first).framebuffer.resize(4, 3);
    // This reference is held across the removal and the insertion below; it stays valid because
    // the table keeps its records in a std::map, whose nodes do not move.
    Record& kept = table.add(second);
    kept.tag = 7;
    EXPECT_NE(first, no_surface);
    EXPECT_NE(first, second);
    EXPECT_EQ(table.framebuffer(first).width, 4);
    EXPECT_TRUE(table.remove(first));
    EXPECT_FALSE(table.remove(first));
    SurfaceId third = no_surface;
    // The counter only goes up: ids 1 and 2 were given, so this one is 3 although 1 is free again.
    table.add(third);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(table.find(first), nullptr);
    EXPECT_EQ(table.find(second), &kept); // records stay where they are
    EXPECT_EQ(kept.tag, 7);

    // What a caller painted into the empty one is gone at the next ask.
    Framebuffer& none = table.framebuffer(first);
    // `none` is the one static object that no_framebuffer() returns each time, so the next line's
    // call empties this 2 by 2 picture before its width is read.
    none.resize(2, 2);
    EXPECT_EQ(table.framebuffer(first).width, 0);
    EXPECT_TRUE(table.framebuffer(no_surface).pixels.empty());
}

TEST(EventQueue, ALostDisplayIsReportedOnceWithTheFirstReasonAndEndsTheStream) {
    core::EventQueue queue;
    queue.push(Event{.type = EventType::pointer_move});
    // A loss reported through lose() overtakes what is queued: the pointer_move pushed before it
    // never comes out, and the first pop already gives display_lost.
    queue.lose("the server ended");
    queue.lose("a later reason");
    queue.push(Event{.type = EventType::key_down});
    Event event;
    ASSERT_TRUE(queue.pop(event));
    EXPECT_EQ(event.type, EventType::display_lost);
    EXPECT_EQ(event.detail, "the server ended");
    EXPECT_FALSE(queue.pop(event));
    EXPECT_FALSE(queue.pop(event));
    EXPECT_TRUE(queue.lost());
}

TEST(EventQueue, ALossPushedInOrderComesAfterWhatWasBeforeIt) {
    core::EventQueue queue;
    queue.push(Event{.type = EventType::pointer_down});
    // Pushed as an event, the loss keeps its place in the queue, unlike one reported by lose().
    // The pointer_down ahead of it is still delivered, and lost() stays false while the loss
    // waits; the pointer_up behind it is dropped.
    queue.push(Event{.type = EventType::display_lost, .detail = "gone"});
    queue.push(Event{.type = EventType::pointer_up});
    Event event;
    ASSERT_TRUE(queue.pop(event));
    EXPECT_EQ(event.type, EventType::pointer_down);
    EXPECT_FALSE(queue.lost());
    ASSERT_TRUE(queue.pop(event));
    EXPECT_EQ(event.type, EventType::display_lost);
    EXPECT_EQ(queue.why_lost(), "gone");
    EXPECT_FALSE(queue.pop(event));
}

TEST(EventQueue, AGoneSurfaceTakesItsEventsButLeavesItsKeys) {
    core::EventQueue queue;
    queue.push(Event{.type = EventType::exposed, .surface = 2});
    queue.push(Event{.type = EventType::key_down, .surface = 2, .key = Key::enter});
    queue.push(Event{.type = EventType::exposed, .surface = 3});
    // Of the two events for surface 2, the exposed one is dropped and the key_down stays with its
    // surface set to no_surface; the event of surface 3 is untouched.
    queue.forget_surface(2);
    Event event;
    ASSERT_TRUE(queue.pop(event));
    EXPECT_EQ(event.type, EventType::key_down);
    EXPECT_EQ(event.surface, no_surface);
    ASSERT_TRUE(queue.pop(event));
    EXPECT_EQ(event.surface, 3u);
    EXPECT_FALSE(queue.pop(event));
}

TEST(OneAtATime, AKindIsFreeAgainWhenItsDriverGoes) {
    static core::OneAtATime kind{"the test display driver"};
    std::string error;
    {
        // The claim lives only in this block, since its destructor is what frees the kind for the
        // checks after it.
        core::OneAtATime::Claim claim;
        EXPECT_TRUE(kind.available(error));
        claim.take(kind);
        EXPECT_TRUE(claim.held());
        EXPECT_FALSE(kind.available(error));
        EXPECT_EQ(error, "the test display driver is already open");
    }
    // available() writes `error` only when it refuses, so the old message has to go before the
    // check that success leaves it empty.
    error.clear();
    EXPECT_TRUE(kind.available(error));
    EXPECT_TRUE(error.empty());
}

TEST(Rects, TheUnionHoldsBothAndAnEmptyOneAddsNothing) {
    // In the second case the right edge is max(25, -2) = 25 and the left -4, giving width 29; the
    // bottom is max(35, 4) = 35 and the top 2, giving height 33. In the fourth, zero width alone
    // makes `b` empty, so its position at 100, 100 does not stretch the result.
    struct Case {
        Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{20, 30, 5, 5}, {-4, 2, 2, 2}, {-4, 2, 29, 33}},
        {{}, {3, 4, 5, 6}, {3, 4, 5, 6}},
        {{3, 4, 5, 6}, {100, 100, 0, 7}, {3, 4, 5, 6}},
        {{1, 1, 2, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        const Rect got = unite(c.a, c.b);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

TEST(TypedText, CtrlAloneMakesCommandsAndAltOnlyWithTheKeysOwnLetter) {
    // With Alt held the character is compared with the key: '@' from the Q key differs from 'q'
    // and is text, while 'O' folds to 'o' and is a command. With Ctrl but no Alt nothing is
    // compared, so '!' from the 1 key is a command too.
    struct Case {
        char32_t ch;
        Key key;
        std::uint8_t mods;
        bool command;
    } cases[] = {
        {U'o', static_cast<Key>('o'), mod_alt, true},
        {U'O', static_cast<Key>('o'), mod_alt | mod_shift, true},
        {U'o', static_cast<Key>('o'), mod_none, false},
        {U'O', static_cast<Key>('o'), mod_shift, false},
        {U'@', static_cast<Key>('q'), mod_ctrl | mod_alt, false}, // AltGr as Ctrl+Alt
        {U'\u00F8', static_cast<Key>('o'), mod_alt, false},       // a layout's Alt+O letter
        {U'o', static_cast<Key>('o'), mod_ctrl | mod_alt, true},
        {U'c', static_cast<Key>('c'), mod_ctrl, true},
        {U'\u0441', static_cast<Key>('c'), mod_ctrl, true}, // Ctrl+C on a Russian layout
        {U'!', static_cast<Key>('1'), mod_ctrl | mod_shift, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::is_command_text(c.ch, c.key, c.mods), c.command)
            << "U+" << std::hex << static_cast<unsigned>(c.ch) << " mods " << int(c.mods);
        // The exact opposite holds only because no case uses a control character, which is neither
        // text nor a command here.
        EXPECT_EQ(core::is_typed_text(c.ch, c.key, c.mods), !c.command);
    }
}

TEST(TypedText, ControlCharactersAreNeverText) {
    // No modifier is held, so is_command_text() is false and the refusal comes from the
    // control-character test alone.
    for (const char32_t ch : {U'\0', U'\b', U'\t', U'\r', U'\x1B', U'\x7F'})
        EXPECT_FALSE(core::is_typed_text(ch, Key::none, mod_none)) << int(ch);
    // Space is 0x20, the first code past the control range.
    EXPECT_TRUE(core::is_typed_text(U' ', Key::space, mod_none));
}

/*
 * Checks the session script parsers on words and short scripts held in the tests themselves. Good
 * input is compared field by field, and malformed words must be refused. The click and touch tests
 * reuse one action from word to word, so a value left over from an earlier parse can show up.
 */
#include <gtest/gtest.h>

#include "../session_script.h"

using pm::driver::Key;
using twirly_web::parse_key;
using twirly_web::parse_session;
using twirly_web::SessionStep;

TEST(SessionScript, KeyNamesAsTheBrowserAutomationWritesThem) {
    struct Case {
        const char* name;
        Key key;
        std::uint8_t mods;
    };
    const Case cases[] = {
        {"Alt+b", Key('b'), pm::driver::mod_alt},
        {"Control+Shift+x", Key('x'), pm::driver::mod_ctrl | pm::driver::mod_shift},
        {"Tab", Key::tab, 0},
        {"Escape", Key::escape, 0},
        {"F10", Key::f10, 0},
        {"F1", Key::f1, 0},
        {"F12", Key::f12, 0},
        {"0", Key('0'), 0},
        {"+", Key('+'), 0}, // a lone plus is the key, not a modifier separator
        {"Alt++", Key('+'), pm::driver::mod_alt},
        {"B", Key::none, 0},      // capitals are Shift+b
        {"Meta+a", Key::none, 0}, // no such modifier on the platform
        {"Alt+", Key::none, 0},
        {"F13", Key::none, 0},
    };
    for (const Case& c : cases) {
        const auto stroke = parse_key(c.name);
        EXPECT_EQ(stroke.key, c.key) << c.name;
        // Modifiers are compared only for names that stand for a key; for the others Key::none is
        // the whole answer.
        if (c.key != Key::none) {
            EXPECT_EQ(stroke.mods, c.mods) << c.name;
        }
    }
}

TEST(SessionScript, StepsSkipCommentsAndBlankLinesAndNameTheBadLine) {
    std::vector<SessionStep> steps;
    std::string error;
    ASSERT_TRUE(parse_session("# comment\n\nstart:\ncolour: Alt+b r\n", steps, error)) << error;
    // Stops the test here on a wrong count, since the lines below index into the steps.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].name, "start");
    EXPECT_TRUE(steps[0].actions.empty());
    // "Alt+b" and "r": a plus joins keys into one action, a space separates two.
    EXPECT_EQ(steps[1].actions.size(), 2u);

    steps.clear();
    EXPECT_FALSE(parse_session("start:\nno colon here\n", steps, error));
    EXPECT_EQ(error, "line 2: expected \"name: keys\"");
    // The first word is valid, so this shows that the message quotes the failing word and not the
    // whole line.
    EXPECT_FALSE(parse_session("x: Alt+b Hyper+q\n", steps, error));
    EXPECT_EQ(error, "line 1: unknown action \"Hyper+q\"");
}

TEST(SessionScript, ClicksAtAPointOfTheFrame) {
    twirly_web::SessionAction action;
    ASSERT_TRUE(twirly_web::parse_click("click(12,340)", action));
    EXPECT_TRUE(action.click);
    EXPECT_EQ(action.x, 12);
    EXPECT_EQ(action.y, 340);
    // In turn: a missing number, no closing parenthesis, text after it, a negative coordinate and
    // no arguments.
    for (const char* bad : {"click(1)", "click(1,2", "click(1,2)x", "click(-1,2)", "click"})
        EXPECT_FALSE(twirly_web::parse_click(bad, action)) << bad;
}

TEST(SessionScript, TapsNameTheirTargetAndResizesTheirSize) {
    twirly_web::SessionAction action;
    for (const char* target : {"menu:0", "menu:2:15", "control:1"}) {
        ASSERT_TRUE(twirly_web::parse_touch(std::string("tap(") + target + ")", action)) << target;
        EXPECT_EQ(action.tap, target);
        EXPECT_FALSE(action.click || action.resize);
    }
    ASSERT_TRUE(twirly_web::parse_touch("resize(2532,1170)", action));
    EXPECT_TRUE(action.resize);
    // The action still held "control:1" from the loop above; a successful parse starts from a
    // fresh action, which empties it.
    EXPECT_TRUE(action.tap.empty());
    EXPECT_EQ(action.x, 2532);
    EXPECT_EQ(action.y, 1170);
    ASSERT_TRUE(twirly_web::parse_touch("insert(12)", action));
    EXPECT_EQ(action.insert, "12");
    ASSERT_TRUE(twirly_web::parse_touch("deleteBackward", action));
    EXPECT_EQ(action.stroke.key, pm::driver::Key::backspace);
    // Tells this word from "hide-keyboard", which sets the same key.
    EXPECT_FALSE(action.nothing);
    ASSERT_TRUE(twirly_web::parse_touch("hide-keyboard", action));
    EXPECT_TRUE(action.nothing);
    // Near misses of each form: empty or nested text, unclosed parentheses, missing, extra or
    // trailing parts, an unknown target, and a zero width, which a resize refuses although a click
    // accepts 0.
    for (const char* bad :
         {"insert()", "insert(1(2)", "insert(1", "tap()", "tap(menu:)", "tap(menu:1x)",
          "tap(menu:1:2:3)", "tap(button:1)", "tap(control:1", "resize(0,5)", "resize(5,5)x"})
        EXPECT_FALSE(twirly_web::parse_touch(bad, action)) << bad;
}

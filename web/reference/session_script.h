// The session the browser test plays, as a text file both sides read: one step a line,
// "name: action action ...". An action is a key named as the browser's automation names it
// ("Alt+b", "Tab", "Enter", "Escape", "Backspace", "End", "0", "a"), or "click(x,y)": a left
// click at that point of the frame (device pixels from its top-left corner), or "tap(TARGET)":
// a touch at the middle of a target, "menu:B" (title B of the menu bar, from 0), "menu:B:I"
// (item I of its open pull-down) or "control:ID" (the control of that identifier in the newest
// dialog), or "resize(W,H)": the page takes W by H device pixels (a phone turned). What an
// on-screen keyboard does: "insert(TEXT)" types TEXT (no spaces or parentheses in it),
// "deleteBackward" deletes as its Backspace does, "hide-keyboard" puts it away, which the
// program does not hear of. Blank lines and lines starting with '#' are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace twirly_web {

struct KeyStroke {
    pm::driver::Key key = pm::driver::Key::none;
    std::uint8_t mods = pm::driver::mod_none;
};

struct SessionAction {
    KeyStroke stroke; // a key press, when `click` and `blur` are false
    bool click = false;
    int x = 0, y = 0;
    bool blur = false;    // the user turns to another window ("blur")
    std::string tap;      // the target of a tap, when not empty
    bool resize = false;  // the page takes x by y device pixels
    std::string insert;   // typed by an on-screen keyboard, when not empty
    bool nothing = false; // the program hears nothing of it
};

struct SessionStep {
    std::string name;
    std::vector<SessionAction> actions;
};

// The key a name stands for; Key::none when the name means nothing.
KeyStroke parse_key(const std::string& name);

// A "click(x,y)" action; false if `word` is not one.
bool parse_click(const std::string& word, SessionAction& action);

// A "tap(TARGET)", "resize(W,H)", "insert(TEXT)", "deleteBackward" or "hide-keyboard"
// action; false if `word` is none of them.
bool parse_touch(const std::string& word, SessionAction& action);

// The steps of a session script; false with `error` ("line N: ...") on a bad line.
bool parse_session(const std::string& text, std::vector<SessionStep>& steps, std::string& error);

} // namespace twirly_web

/*
 * Turns the text of a session script into steps made of actions. parse_session cuts the text into
 * lines and a line into a name and words; a word is tried as "blur", then by parse_click, then by
 * parse_touch, and what is left goes to parse_key. The click and touch parsers write the action
 * only on a match, while parse_key reports failure as Key::none. No state is kept between calls.
 */
#include "session_script.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <utility>

namespace twirly_web {

using pm::driver::Key;

namespace {

// With fewer rows than the count, the spare ones would hold null names, which parse_key must not
// compare with a string. Names match by exact case.
constexpr std::array<std::pair<const char*, Key>, 18> named_keys{{
    {"Tab", Key::tab},
    {"Enter", Key::enter},
    {"Escape", Key::escape},
    {"Backspace", Key::backspace},
    {"Space", Key::space},
    {"Delete", Key::del},
    {"Insert", Key::insert},
    {"Home", Key::home},
    {"End", Key::end},
    {"PageUp", Key::page_up},
    {"PageDown", Key::page_down},
    {"ArrowLeft", Key::left},
    {"ArrowRight", Key::right},
    {"ArrowUp", Key::up},
    {"ArrowDown", Key::down},
    {"Shift", Key::shift},
    {"Control", Key::ctrl},
    {"Alt", Key::alt},
}};

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    // A blank line has nothing to keep, and substr(npos) would throw. Dropping '\r' lets files
    // with CRLF line ends parse too.
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

// Peels modifiers off the front, then looks up the remainder. A failure returns a fresh KeyStroke,
// so modifiers already gathered are dropped.
KeyStroke parse_key(const std::string& name) {
    KeyStroke stroke;
    std::string rest = name;
    for (;;) {
        const auto plus = rest.find('+');
        // A plus at the very end is no separator: "Alt++" leaves "+" as the key, while "Alt+"
        // stays whole and matches nothing below.
        if (plus == std::string::npos || plus + 1 == rest.size())
            break;
        const std::string modifier = rest.substr(0, plus);
        if (modifier == "Alt")
            stroke.mods |= pm::driver::mod_alt;
        else if (modifier == "Control")
            stroke.mods |= pm::driver::mod_ctrl;
        else if (modifier == "Shift")
            stroke.mods |= pm::driver::mod_shift;
        else
            return {};
        rest = rest.substr(plus + 1);
    }
    for (const auto& [key_name, key] : named_keys) {
        if (rest == key_name) {
            stroke.key = key;
            return stroke;
        }
    }
    if (rest.size() == 2 && rest[0] == 'F' && rest[1] >= '1' && rest[1] <= '9') {
        // Needs f1 to f9 to have consecutive values: "F3" gives f1 + 2.
        stroke.key = static_cast<Key>(static_cast<unsigned>(Key::f1) + (rest[1] - '1'));
        return stroke;
    }
    if (rest.size() == 3 && rest[0] == 'F' && rest[1] == '1' && rest[2] >= '0' && rest[2] <= '2') {
        stroke.key = static_cast<Key>(static_cast<unsigned>(Key::f10) + (rest[2] - '0'));
        return stroke;
    }
    // Single lower-case letters, digits and unshifted punctuation name their own key.
    if (rest.size() == 1 && rest[0] > 0x20 && rest[0] < 0x7F &&
        !(rest[0] >= 'A' && rest[0] <= 'Z')) {
        stroke.key = static_cast<Key>(rest[0]);
        return stroke;
    }
    return {};
}

bool parse_click(const std::string& word, SessionAction& action) {
    int x = 0, y = 0, length = 0;
    // %n is not counted in the result and stays 0 unless the closing parenthesis matched, so
    // comparing it with the word's size refuses both "click(1,2" and "click(1,2)x".
    if (std::sscanf(word.c_str(), "click(%d,%d)%n", &x, &y, &length) != 2 ||
        static_cast<std::size_t>(length) != word.size() || x < 0 || y < 0)
        return false;
    action = SessionAction{};
    action.click = true;
    action.x = x;
    action.y = y;
    return true;
}

bool parse_touch(const std::string& word, SessionAction& action) {
    if (word == "deleteBackward" || word == "hide-keyboard") {
        action = SessionAction{};
        action.stroke.key = Key::backspace;
        // Both words carry the Backspace key, so whoever plays the action must test `nothing`
        // before the stroke.
        action.nothing = word == "hide-keyboard";
        return true;
    }
    // "insert(" is 7 characters, so a size above 8 means at least one character of text; the first
    // parenthesis after it must be the closing one.
    if (word.starts_with("insert(") && word.ends_with(")") && word.size() > 8 &&
        word.find_first_of("()", 7) == word.size() - 1) {
        action = SessionAction{};
        action.insert = word.substr(7, word.size() - 8);
        return true;
    }
    int width = 0, height = 0, length = 0;
    if (std::sscanf(word.c_str(), "resize(%d,%d)%n", &width, &height, &length) == 2 &&
        static_cast<std::size_t>(length) == word.size() && width > 0 && height > 0) {
        action = SessionAction{};
        action.resize = true;
        action.x = width;
        action.y = height;
        return true;
    }
    int bar = 0, item = 0, id = 0;
    const bool tap = word.starts_with("tap(") && word.ends_with(")");
    const std::string target = tap ? word.substr(4, word.size() - 5) : std::string();
    // Catches anything after the last number: "menu:1x" fills it and makes the count 2 instead of
    // 1, so the form is refused.
    char end = 0;
    const bool known = std::sscanf(target.c_str(), "menu:%d:%d%c", &bar, &item, &end) == 2 ||
                       std::sscanf(target.c_str(), "menu:%d%c", &bar, &end) == 1 ||
                       std::sscanf(target.c_str(), "control:%d%c", &id, &end) == 1;
    if (!tap || !known)
        return false;
    action = SessionAction{};
    // The target stays text, to be resolved when the action is played.
    action.tap = target;
    return true;
}

bool parse_session(const std::string& text, std::vector<SessionStep>& steps, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    // Skipped lines are counted too, so an error names the line as an editor shows it.
    for (int number = 1; std::getline(lines, line); ++number) {
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first colon splits, so "tap(menu:0)" keeps its own.
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            error = "line " + std::to_string(number) + ": expected \"name: keys\"";
            return false;
        }
        SessionStep step;
        step.name = trim(line.substr(0, colon));
        std::istringstream words(line.substr(colon + 1));
        for (std::string word; words >> word;) {
            SessionAction action;
            if (word == "blur") {
                action.blur = true;
            } else if (!parse_click(word, action) && !parse_touch(word, action)) {
                action.stroke = parse_key(word);
                if (action.stroke.key == Key::none) {
                    error = "line " + std::to_string(number) + ": unknown action \"" + word + "\"";
                    return false;
                }
            }
            step.actions.push_back(action);
        }
        // Steps are appended to what the caller passed, and those before a bad line remain there.
        // A step without actions is kept.
        steps.push_back(std::move(step));
    }
    return true;
}

} // namespace twirly_web

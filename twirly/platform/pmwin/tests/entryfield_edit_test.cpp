// The entry field's editing rules, one table row per rule: a field's text with the caret
// and the selection, keys pressed, and what the field holds afterwards.
#include <gtest/gtest.h>

#include <string>

#include "pmwin/entryfield_edit.h"

namespace pm::win {
namespace {

// A field as text with '|' at the caret and '[' at the other end of the selection, e.g.
// "[ab|" is "ab" with both characters selected and the caret at the end.
EditBuffer field_from(std::string_view shown, std::size_t limit) {
    EditBuffer b;
    b.set_limit(limit);
    std::string text;
    std::size_t caret = 0, anchor = std::string::npos;
    for (char c : shown) {
        if (c == '|')
            caret = text.size();
        else if (c == '[')
            anchor = text.size();
        else
            text += c;
    }
    b.set_text(text);
    b.place(anchor == std::string::npos ? caret : anchor, false);
    b.place(caret, anchor != std::string::npos);
    return b;
}

std::string shown(const EditBuffer& b) {
    std::string s;
    for (std::size_t i = 0; i <= b.text().size(); ++i) {
        if (b.has_selection() && i == b.anchor())
            s += '[';
        if (i == b.caret())
            s += '|';
        if (i < b.text().size())
            s += b.text()[i];
    }
    return s;
}

// Keys: a character is typed; <, >, ^ (Home), $ (End), B (Backspace), D (Delete), A (the
// whole text selected, as on receiving the focus); a '+' before a key holds Shift.
void press(EditBuffer& b, std::string_view keys) {
    bool shift = false;
    for (char k : keys) {
        switch (k) {
        case '+':
            shift = true;
            continue;
        case '<':
            b.key(EditKey::left, shift);
            break;
        case '>':
            b.key(EditKey::right, shift);
            break;
        case '^':
            b.key(EditKey::home, shift);
            break;
        case '$':
            b.key(EditKey::end, shift);
            break;
        case 'B':
            b.key(EditKey::backspace, shift);
            break;
        case 'D':
            b.key(EditKey::del, shift);
            break;
        case 'A':
            b.select_all();
            break;
        default:
            b.type(k);
            break;
        }
        shift = false;
    }
}

struct EditCase {
    const char* before;
    std::size_t limit;
    const char* keys;
    const char* after;
};

TEST(EntryFieldEditing, Rules) {
    const EditCase cases[] = {
        // Typing, and the limit: a character beyond it is refused.
        {"|", 2, "9", "9|"},
        {"|", 2, "123", "12|"},
        {"5|", 2, "^7", "7|5"},
        {"50|", 32, "<<1", "1|50"},
        // The focus selects everything, so typing replaces it; the selected characters
        // count as freed against the limit.
        {"50|", 2, "A", "[50|"},
        {"50|", 2, "A99", "99|"},
        {"5[0|", 2, "7", "57|"},
        // Backspace and Delete, at the ends too.
        {"ab|c", 32, "B", "a|c"},
        {"|abc", 32, "B", "|abc"},
        {"a|bc", 32, "D", "a|c"},
        {"abc|", 32, "D", "abc|"},
        {"a[bc|", 32, "B", "a|"},
        {"|ab[c", 32, "D", "|c"},
        // Moving: Left and Right stop at the ends, Home and End jump there.
        {"|ab", 32, "<", "|ab"},
        {"ab|", 32, ">", "ab|"},
        {"a|b", 32, "^", "|ab"},
        {"a|b", 32, "$", "ab|"},
        // Shift extends the selection from where it began; without it a selection
        // collapses to its side.
        {"a|bc", 32, "+>+>", "a[bc|"},
        {"ab|c", 32, "+<+<", "|ab[c"},
        {"a|bc", 32, "+$", "a[bc|"},
        {"ab|c", 32, "+^", "|ab[c"},
        {"a[bc|", 32, "<", "a|bc"},
        {"|ab[c", 32, ">", "ab|c"},
        {"a[bc|", 32, "+<", "a[b|c"},
    };
    for (const EditCase& c : cases) {
        EditBuffer b = field_from(c.before, c.limit);
        ASSERT_EQ(shown(b), c.before) << "the table's own notation";
        press(b, c.keys);
        EXPECT_EQ(shown(b), c.after) << c.before << " then " << c.keys;
    }
}

TEST(EntryFieldEditing, ALowerLimitOrALongTextIsCutToTheLimit) {
    EditBuffer b;
    b.set_text("12345");
    b.set_limit(2);
    EXPECT_EQ(shown(b), "12|");
    b.set_text("987");
    EXPECT_EQ(shown(b), "98|");
    EXPECT_FALSE(b.type('1'));
}

TEST(EntryFieldEditing, PastedTextIsTypedOverTheSelectionUpToTheLimit) {
    const struct {
        const char* before;
        std::size_t limit;
        const char* pasted;
        const char* after;
        bool changed;
    } cases[] = {
        {"[50|", 2, "7", "7|", true},    {"[50|", 2, "789", "78|", true},
        {"5|", 2, "789", "57|", true},   {"5[0|", 2, "12", "51|", true},
        {"50|", 2, "7", "50|", false},   {"a|b", 32, "xyz", "axyz|b", true},
        {"[ab|", 32, "", "[ab|", false},
    };
    for (const auto& c : cases) {
        EditBuffer b = field_from(c.before, c.limit);
        EXPECT_EQ(b.type_all(c.pasted), c.changed) << c.before << " pasting " << c.pasted;
        EXPECT_EQ(shown(b), c.after) << c.before << " pasting " << c.pasted;
    }
}

} // namespace
} // namespace pm::win

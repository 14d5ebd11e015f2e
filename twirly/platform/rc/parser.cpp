/*
 * Turns the token stream into menu and dialog resources by recursive descent, with one token of
 * lookahead and no backtracking. script() loops over the top-level statements, builds one Resource
 * at a time and hands it over before it reads the next. Keywords, punctuation and strings are
 * taken straight from the preprocessor, while the evaluator takes the tokens of each number from
 * the same stream. A byte count of the current template runs alongside and starts afresh for each
 * resource. A fault ends the whole parse.
 */
#include "parser.h"

#include <bitset>

#include "expression.h"
#include "pmstyle.h"

namespace pm::rc {

namespace {

// Only affects the wording of messages: a keyword in the wrong place is "unexpected", any other
// word "unknown". A keyword added to the grammar belongs here too, or it would be reported as
// unknown.
bool is_known_keyword(const std::string& word) {
    static constexpr const char* keywords[] = {
        "MENU",  "DLGTEMPLATE", "DIALOG",     "CONTROL", "MENUITEM", "SUBMENU", "SEPARATOR",
        "BEGIN", "END",         "LOADONCALL", "PRELOAD", "MOVEABLE", "FIXED",   "DISCARDABLE"};
    for (const char* k : keywords) {
        if (word == k)
            return true;
    }
    return false;
}

// Both ends are allowed values. `what` completes the sentence in number(): MENU 0 gives "number
// out of range: 0 is not a resource identifier (1 to 65535)".
struct Range {
    std::int64_t low, high;
    const char* what;
};

constexpr Range resource_id_range{1, 0xFFFF, "a resource identifier (1 to 65535)"};
constexpr Range item_id_range{-1, 0xFFFF, "an identifier (-1 to 65535)"};
constexpr Range style16_range{0, 0xFFFF, "a menu style (0 to 0xFFFF)"};
// Takes the signed and the unsigned reading of 32 bits: -1 and 0xFFFFFFFF become the same style
// when cast to std::uint32_t.
constexpr Range style32_range{-0x80000000LL, 0xFFFFFFFFLL, "a window style (32 bits)"};
constexpr Range coordinate_range{-32768, 32767, "a coordinate (-32768 to 32767)"};
constexpr Range class_range{1, 0xFFFF, "a class index (1 to 65535)"};

// The most text one item can have: the template's limit less the template's header and the
// item's fixed fields, and for a dialog those of the dialog window (template_format.h).
constexpr std::size_t max_menu_text = res::max_template_size - (6 + 6);
// 6 is the header and the item count (4 + 2), 18 the fixed fields and the two bytes each text adds
// (16 + 2). With a limit of 65535 the longest text is 65511 bytes.
constexpr std::size_t max_dialog_text = res::max_template_size - (6 + 18);

// The bytes of the template format (template_format.h), counted as the items are read so
// that a template too large stops the compiler where it becomes so.
constexpr std::size_t template_header_size = 4;
constexpr std::size_t menu_size = 2;
constexpr std::size_t menu_item_size = 4;
constexpr std::size_t dialog_item_size = 16;
constexpr std::size_t text_size(const std::string& text) {
    return 2 + text.size();
}

class Parser {
  public:
    explicit Parser(Preprocessor& input) : m_in(input), m_evaluator(input.defines()) {}

    void script(const std::function<void(const Resource&)>& take) {
        // A menu and a dialog may share an identifier: MENU 3 uses bit 3, DLGTEMPLATE 3 uses bit
        // 65539.
        std::bitset<2 * 0x10000> defined; // menus, then dialogs, by identifier
        while (peek().kind != TokenKind::end) {
            // A reference to the preprocessor's own token, good only until that token is taken;
            // hence the position is copied into r before next().
            const Token& keyword = peek();
            Resource r;
            r.pos = keyword.pos;
            m_resource_pos = r.pos;
            m_template_size = template_header_size;
            if (is_keyword("MENU")) {
                next();
                r.type = res::rt_menu;
                r.id = static_cast<std::uint16_t>(number(resource_id_range));
                load_options();
                r.menu.items = menu_block(1);
            } else if (is_keyword("DLGTEMPLATE")) {
                next();
                r.type = res::rt_dialog;
                r.id = static_cast<std::uint16_t>(number(resource_id_range));
                load_options();
                r.dialog = dialog_template();
            } else {
                unexpected(keyword, "MENU or DLGTEMPLATE");
            }
            // auto gives the bitset's proxy, not a bool, so the assignment below sets the bit
            // itself. With bool here duplicates would pass.
            auto seen = defined[(r.type == res::rt_menu ? 0 : 0x10000) + r.id];
            if (seen)
                fail(r.pos, std::string(r.type == res::rt_menu ? "MENU " : "DLGTEMPLATE ") +
                                std::to_string(r.id) + " is defined twice");
            seen = true;
            // r ends with this turn of the loop, so `take` must copy whatever it wants to keep.
            take(r);
        }
    }

  private:
    const Token& peek() { return m_in.peek(); }
    Token next() { return m_in.next(); }
    bool is_keyword(const char* word) {
        return peek().kind == TokenKind::identifier && peek().text == word;
    }
    // The fault is placed at the resource's keyword, since it is the sum and not one item that is
    // too large. A template of exactly the limit passes.
    void add_to_template(std::size_t bytes) {
        m_template_size += bytes;
        if (m_template_size > res::max_template_size)
            fail(m_resource_pos,
                 "template larger than " + std::to_string(res::max_template_size) + " bytes");
    }
    bool is_punct(const Token& t, char c) const {
        return t.kind == TokenKind::punct && t.text.size() == 1 && t.text[0] == c;
    }

    // `keywords`: the expected tokens are keywords, so an identifier is a misspelt one.
    [[noreturn]] static void unexpected(const Token& t, const std::string& expected,
                                        bool keywords = true) {
        // Relies on fail() not returning: apart from punct, no case has a break, and a return
        // would run on into the next one.
        switch (t.kind) {
        case TokenKind::end:
            fail(t.pos, "unexpected end of file, expected " + expected);
        case TokenKind::identifier:
            if (keywords && !is_known_keyword(t.text))
                fail(t.pos, "unknown keyword '" + excerpt(t.text) + "', expected " + expected);
            fail(t.pos, "unexpected '" + excerpt(t.text) + "', expected " + expected);
        case TokenKind::number:
            fail(t.pos, "unexpected number, expected " + expected);
        case TokenKind::string:
            fail(t.pos, "unexpected string, expected " + expected);
        case TokenKind::punct:
            break;
        }
        fail(t.pos, "unexpected '" + t.text + "', expected " + expected);
    }

    void expect_comma() {
        if (!is_punct(peek(), ','))
            unexpected(peek(), "','", false);
        next();
    }

    bool optional_comma() {
        if (!is_punct(peek(), ','))
            return false;
        next();
        return true;
    }

    std::string string(std::size_t max_size) {
        if (peek().kind != TokenKind::string)
            unexpected(peek(), "a string", false);
        Token text = next();
        if (text.text.size() > max_size)
            fail(text.pos, "text too long (" + std::to_string(text.text.size()) +
                               " bytes; the limit is " + std::to_string(max_size) + ")");
        return std::move(text.text);
    }

    // Takes the options in any order, repeated or absent, and keeps none of them in the Resource.
    void load_options() {
        static constexpr const char* options[] = {"LOADONCALL", "PRELOAD", "MOVEABLE", "FIXED",
                                                  "DISCARDABLE"};
        for (;;) {
            bool found = false;
            for (const char* o : options)
                found = found || is_keyword(o);
            if (!found)
                return;
            next();
        }
    }

    // BEGIN or {; gives the opening token for the message about a missing close.
    Token open_block() {
        if (!is_keyword("BEGIN") && !is_punct(peek(), '{'))
            unexpected(peek(), "BEGIN or '{'");
        return next();
    }
    bool at_close() { return is_keyword("END") || is_punct(peek(), '}'); }
    // Does nothing unless the input is at its end. Callers run it before they report an unexpected
    // token, so that a file stopping inside a block is told where that block was opened.
    void missing_close(const Token& open) {
        if (peek().kind == TokenKind::end)
            fail(peek().pos, "missing END or '}' for the block opened at " +
                                 std::to_string(open.pos.line) + ":" +
                                 std::to_string(open.pos.column));
    }

    // depth is 1 for the menu itself and grows by one with each nested SUBMENU. It is checked
    // before any item is read, which also bounds the recursion. An empty block is valid and gives
    // no items.
    std::vector<res::MenuItemTemplate> menu_block(int depth) {
        const Token open = open_block();
        if (depth > res::max_menu_depth)
            fail(open.pos, "menu nested too deeply");
        add_to_template(menu_size);
        std::vector<res::MenuItemTemplate> items;
        while (!at_close()) {
            missing_close(open);
            res::MenuItemTemplate item;
            if (is_keyword("MENUITEM")) {
                next();
                if (is_keyword("SEPARATOR")) {
                    next();
                    item.style = MIS_SEPARATOR | MIA_DISABLED;
                    add_to_template(menu_item_size);
                } else {
                    item_fields(item, MIS_TEXT);
                }
            } else if (is_keyword("SUBMENU")) {
                next();
                item_fields(item, MIS_TEXT);
                // Must follow item_fields(), which overwrites the style; this way a SUBMENU with a
                // style of its own still gets the flag.
                item.style |= MIS_SUBMENU;
                item.submenu = menu_block(depth + 1);
            } else {
                unexpected(peek(), "MENUITEM, SUBMENU or END");
            }
            items.push_back(std::move(item));
        }
        next();
        return items;
    }

    void item_fields(res::MenuItemTemplate& item, std::uint16_t default_style) {
        item.text = string(max_menu_text);
        add_to_template(menu_item_size + text_size(item.text));
        expect_comma();
        item.id = static_cast<std::uint16_t>(number(item_id_range));
        item.style = default_style;
        if (optional_comma()) {
            // A written style replaces the default, and the attributes are then ORed in: 0x0001,
            // 0x2000 gives 0x2001.
            item.style = static_cast<std::uint16_t>(number(style16_range));
            if (optional_comma())
                item.style = static_cast<std::uint16_t>(item.style | number(style16_range));
        }
        if (item.style & MIS_SEPARATOR)
            fail(peek().pos, "use MENUITEM SEPARATOR for a separator");
    }

    // The window becomes items[0] and the controls follow in the order written. The two opening
    // tokens are kept apart so that a file ending early names the innermost block still open.
    res::DialogTemplate dialog_template() {
        const Token open = open_block();
        res::DialogTemplate dialog;
        if (!is_keyword("DIALOG")) {
            missing_close(open);
            unexpected(peek(), "DIALOG");
        }
        next();
        res::DialogItemTemplate window;
        window.class_index = WC_DIALOG;
        window.text = string(max_dialog_text);
        add_to_template(2 + dialog_item_size + text_size(window.text)); // with the item count
        expect_comma();
        common_fields(window);
        if (optional_comma()) {
            window.style = static_cast<std::uint32_t>(number(style32_range));
            if (optional_comma())
                window.style |= static_cast<std::uint32_t>(number(style32_range));
        }
        dialog.items.push_back(std::move(window));
        const Token open_items = open_block();
        while (!at_close()) {
            missing_close(open_items);
            if (!is_keyword("CONTROL"))
                unexpected(peek(), "CONTROL or END");
            next();
            res::DialogItemTemplate item;
            item.text = string(max_dialog_text);
            add_to_template(dialog_item_size + text_size(item.text));
            expect_comma();
            common_fields(item);
            expect_comma();
            item.class_index = static_cast<std::uint16_t>(number(class_range));
            expect_comma();
            item.style = static_cast<std::uint32_t>(number(style32_range));
            dialog.items.push_back(std::move(item));
        }
        next();
        if (!at_close()) {
            missing_close(open);
            unexpected(peek(), "END: a DLGTEMPLATE holds one DIALOG");
        }
        next();
        return dialog;
    }

    // The coordinate range is exactly that of std::int16_t, so those casts lose nothing, while an
    // identifier of -1 turns into 65535. The comma after cy is left to the caller: a control
    // requires it, the window does not.
    void common_fields(res::DialogItemTemplate& item) {
        item.id = static_cast<std::uint16_t>(number(item_id_range));
        expect_comma();
        item.x = static_cast<std::int16_t>(number(coordinate_range));
        expect_comma();
        item.y = static_cast<std::int16_t>(number(coordinate_range));
        expect_comma();
        item.cx = static_cast<std::int16_t>(number(coordinate_range));
        expect_comma();
        item.cy = static_cast<std::int16_t>(number(coordinate_range));
    }

    // The position is read first because the evaluator takes the expression's tokens. Callers
    // narrow the result without a test of their own and depend on this check.
    std::int64_t number(const Range& range) {
        const SourcePos at = peek().pos;
        const std::int64_t value = m_evaluator.evaluate(m_in);
        if (value < range.low || value > range.high)
            fail(at, "number out of range: " + std::to_string(value) + " is not " + range.what);
        return value;
    }

    Preprocessor& m_in;
    Evaluator m_evaluator;
    SourcePos m_resource_pos;        // of the resource being read
    std::size_t m_template_size = 0; // of its template so far
};

} // namespace

void parse_script(Preprocessor& input, const std::function<void(const Resource&)>& take) {
    Parser(input).script(take);
}

} // namespace pm::rc

/*
 * Produces tokens on demand from a text held elsewhere, keeping only a position and at most one
 * token of lookahead. Taking a token runs take(), which has lex() skip blanks and comments and
 * then choose a routine by the first character. A failure is recorded by invalid() and travels
 * back through plain returns; take() then throws it or, in lenient mode, turns the rest of the
 * line into a "?" token. Line, column and the line-start flag move along with the position, so a
 * line break must be passed with advance().
 */
#include "lexer.h"

#include <cstdio>

#include "res/cp850.h"

namespace pm::rc {

namespace {

bool is_ident_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_ident_char(char c) {
    return is_ident_start(c) || is_digit(c);
}
// The -1 also covers the '\0' that current() gives at the end of the text, so digit loops stop
// there.
int hex_digit(char c) {
    if (is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Larger than any field, small enough that sums of many never leave 64 bits.
constexpr std::int64_t max_literal = 0xFFFFFFFF;

} // namespace

Lexer::Lexer(std::string_view text, const std::string* file) : m_text(text), m_file(file) {
    // Setting the position directly leaves the column at 1 for the first visible character.
    if (m_text.starts_with("\xEF\xBB\xBF"))
        m_pos = 3;
}

// Lines and columns continue from `start`, so an error inside a constant points into its file,
// while offset() still counts from the beginning of `text`.
Lexer::Lexer(std::string_view text, const SourcePos& start)
    : m_text(text), m_file(start.file), m_line(start.line), m_column(start.column) {}

void Lexer::advance() {
    if (m_pos >= m_text.size())
        return;
    const char c = m_text[m_pos++];
    if (c == '\n') {
        ++m_line;
        m_column = 1;
        m_at_line_start = true;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++m_column;
    }
}

Token Lexer::next() {
    if (m_has_peeked) {
        m_has_peeked = false;
        return std::move(m_peeked);
    }
    Token token;
    take(token);
    return token;
}

// Left-out text may fail to lex on every line: the message keeps its capacity from one
// failure to the next.
void Lexer::invalid(const SourcePos& pos, std::string_view message) {
    m_failed = true;
    m_error.pos = pos;
    m_error.message = message;
}

// In lenient mode a line that does not lex is common (left-out text may be anything), so
// the error is a value here and no exception is thrown for it.
void Lexer::take(Token& token) {
    const SourcePos start = here();
    const bool first = m_at_line_start;
    lex(token);
    if (!m_failed)
        return;
    m_failed = false;
    if (!m_lenient)
        throw std::move(m_error);
    // The line break itself stays, so passing it later marks the next token as first on its line.
    rest_of_line();
    token.kind = TokenKind::punct;
    token.text = "?";
    token.pos = start;
    token.first_on_line = first;
}

bool Lexer::at_end_of_line() {
    // The position already lies past a peeked token, so that token has to answer instead of the
    // text.
    if (m_has_peeked)
        return m_peeked.kind == TokenKind::end || m_peeked.first_on_line;
    for (;;) {
        const char c = current();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            advance();
        } else if (c == '/' && ahead(1) == '/') {
            while (m_pos < m_text.size() && current() != '\n')
                advance();
        } else if (c == '/' && ahead(1) == '*') {
            const int line = m_line;
            if (!skip_space_and_comments())
                throw std::move(m_error);
            // The call also skips blanks and line breaks after the comment. A changed line number
            // therefore means that the line ended, inside the comment or behind it.
            if (m_line != line)
                return true;
        } else {
            return m_pos >= m_text.size() || c == '\n';
        }
    }
}

std::string_view Lexer::rest_of_line() {
    // A peeked token is dropped and its characters are not in the result, because the position has
    // already passed them.
    m_has_peeked = false;
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && current() != '\n')
        advance();
    return m_text.substr(start, m_pos - start);
}

bool Lexer::skip_space_and_comments() {
    for (;;) {
        // Shortcut for the usual case of standing at a token already. The cast lets bytes from
        // 0x80 up take it too.
        if (m_pos < m_text.size() && static_cast<unsigned char>(m_text[m_pos]) > ' ' &&
            m_text[m_pos] != '/')
            return true;
        const char c = current();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            advance();
        } else if (c == '/' && ahead(1) == '/') {
            while (m_pos < m_text.size() && current() != '\n')
                advance();
        } else if (c == '/' && ahead(1) == '*') {
            // Kept so that the error points at the opening of the comment, not at the end of the
            // text.
            const SourcePos start = here();
            advance();
            advance();
            while (!(current() == '*' && ahead(1) == '/')) {
                if (m_pos >= m_text.size()) {
                    invalid(start, "unterminated comment");
                    return false;
                }
                advance();
            }
            advance();
            advance();
        } else {
            return true;
        }
    }
}

void Lexer::lex(Token& token) {
    // The token may be the reused m_peeked, so what its last use left must be reset; clear() keeps
    // the capacity.
    token.kind = TokenKind::end;
    token.text.clear();
    token.value = 0;
    if (!skip_space_and_comments())
        return;
    token.pos = here();
    token.offset = m_pos;
    token.first_on_line = m_at_line_start;
    m_at_line_start = false;
    const char c = current();
    // The position decides, not c, since a '\0' inside the text looks the same as the end.
    if (m_pos >= m_text.size()) {
        // The end counts as starting a line, so a reader that stops at first_on_line stops here
        // too.
        token.first_on_line = true;
        return;
    }
    if (is_ident_start(c)) {
        token.kind = TokenKind::identifier;
        const std::size_t start = m_pos;
        while (is_ident_char(current()))
            advance_in_line();
        token.text = m_text.substr(start, m_pos - start);
        return;
    }
    if (is_digit(c))
        return lex_number(token);
    if (c == '"')
        return lex_string(token);
    switch (c) {
    case ',':
    case '|':
    case '+':
    case '-':
    case '~':
    case '(':
    case ')':
    case '{':
    case '}':
    case '#':
    case '<':
    case '>':
        token.kind = TokenKind::punct;
        token.text = c;
        advance_in_line();
        return;
    default:
        break;
    }
    // take() discards the message in this mode, so decoding and formatting are spared.
    if (m_lenient)
        return invalid(token.pos, "unexpected character");
    // Decoding moves this copy only; m_pos stays at the offending character.
    std::size_t pos = m_pos;
    const auto ch = res::decode_utf8(m_text, pos);
    char buffer[32];
    if (!ch)
        std::snprintf(buffer, sizeof buffer, "malformed UTF-8");
    else if (*ch >= 0x21 && *ch < 0x7F)
        std::snprintf(buffer, sizeof buffer, "unexpected character '%c'", static_cast<char>(*ch));
    else
        std::snprintf(buffer, sizeof buffer, "unexpected character U+%04X", unsigned(*ch));
    return invalid(token.pos, buffer);
}

void Lexer::lex_number(Token& token) {
    token.kind = TokenKind::number;
    std::int64_t value = 0;
    bool too_large = false;
    // Only 0x selects another base; a plain leading zero does not, so 010 is ten.
    const bool hex = current() == '0' && (ahead(1) == 'x' || ahead(1) == 'X');
    if (hex) {
        advance();
        advance();
        if (hex_digit(current()) < 0)
            return invalid(token.pos, "malformed number");
        while (hex_digit(current()) >= 0) {
            value = value * 16 + hex_digit(current());
            // The flag stays set while the value restarts from 0, so a literal of any length
            // cannot overflow 64 bits. For 0x1FFFFFFFF, eight digits give 0x1FFFFFFF and the ninth
            // exceeds the limit.
            too_large = too_large || value > max_literal;
            if (too_large)
                value = 0;
            advance_in_line();
        }
    } else {
        while (is_digit(current())) {
            value = value * 10 + (current() - '0');
            too_large = too_large || value > max_literal;
            if (too_large)
                value = 0;
            advance_in_line();
        }
    }
    // Suffix letters are accepted in any number and order and have no effect on the value.
    while (current() == 'L' || current() == 'l' || current() == 'U' || current() == 'u')
        advance_in_line();
    // Catches literals such as 12ab. It comes before the range check, so a literal with both
    // faults is reported as malformed.
    if (is_ident_char(current()))
        return invalid(token.pos, "malformed number");
    if (too_large)
        return invalid(token.pos, "number out of range");
    token.value = value;
}

void Lexer::lex_string(Token& token) {
    token.kind = TokenKind::string;
    advance();
    for (;;) {
        if (m_pos >= m_text.size() || current() == '\n')
            return invalid(token.pos, "unterminated string");
        // Errors about one character point at it; an unterminated string is reported at its
        // opening quote.
        const SourcePos at = here();
        const char c = current();
        if (c == '"') {
            advance();
            return;
        }
        if (c == '\\') {
            advance();
            const char e = current();
            if (e == '"' || e == '\\')
                token.text += e;
            else if (e == 't')
                token.text += '\t';
            else if (m_pos >= m_text.size() || e == '\n')
                return invalid(token.pos, "unterminated string");
            else
                return invalid(at, "unknown escape in string");
            advance();
            continue;
        }
        // This includes a raw tab, which has to be written as \t.
        if (static_cast<unsigned char>(c) < 0x20)
            return invalid(at, "control character in string");
        std::size_t pos = m_pos;
        const auto ch = res::decode_utf8(m_text, pos);
        if (!ch)
            return invalid(at, "malformed UTF-8 in string");
        const auto byte = res::unicode_to_cp850(*ch);
        if (!byte) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "character U+%04X is not in code page 850",
                          unsigned(*ch));
            return invalid(at, buffer);
        }
        token.text += static_cast<char>(*byte);
        // advance() counts the whole character as one column, however many bytes it took; the
        // token gets a single byte for it.
        while (m_pos < pos)
            advance();
    }
}

} // namespace pm::rc

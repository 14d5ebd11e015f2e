// Splits one script or header into tokens. Comments are dropped; strings come out already in
// code page 850 with their escapes resolved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostic.h"

namespace pm::rc {

enum class TokenKind { identifier, number, string, punct, end };

struct Token {
    TokenKind kind = TokenKind::end;
    std::string text;       // identifier, punctuation character, or string contents (code page 850)
    std::int64_t value = 0; // number
    SourcePos pos;
    bool first_on_line = false;
    std::size_t offset = 0; // of its first character in the text it was lexed from
};

// After the last token, a lexer gives a TokenKind::end token again and again.
class Lexer {
  public:
    // A whole file, after its byte order mark if it has one.
    Lexer(std::string_view text, const std::string* file);
    // Part of a file that begins at `start`: the text of a constant.
    Lexer(std::string_view text, const SourcePos& start);

    const Token& peek() {
        if (!m_has_peeked) {
            take(m_peeked);
            m_has_peeked = true;
        }
        return m_peeked;
    }
    Token next();
    // Takes the token peek() gives without moving it anywhere.
    void skip() {
        if (m_has_peeked)
            m_has_peeked = false;
        else
            take(m_peeked);
    }
    // Where the lexer stands in its text: after the last token taken, unless one is peeked.
    std::size_t offset() const { return m_pos; }
    std::string_view text() const { return m_text; }
    // The raw text from the current position to the end of the line, consumed; for
    // #include <name>.
    std::string_view rest_of_line();
    // Whether only blanks and comments remain on the current line; for the end of a directive.
    // Looks at the text, not at a token, so nothing of the next line is lexed yet.
    bool at_end_of_line();
    // In text that #ifdef leaves out, a line that does not lex is skipped, not an error.
    void set_lenient(bool lenient) { m_lenient = lenient; }

  private:
    // Tokens are lexed into a Token in place, mostly the peeked one, which keeps the
    // capacity of its text from one token to the next.
    void take(Token& token);
    void lex(Token& token);
    void invalid(const SourcePos& pos, std::string_view message);
    bool skip_space_and_comments();
    void lex_number(Token& token);
    void lex_string(Token& token);
    char current() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    char ahead(std::size_t n) const { return m_pos + n < m_text.size() ? m_text[m_pos + n] : '\0'; }
    void advance();
    // Past a character known to be ASCII and not a line break.
    void advance_in_line() {
        ++m_pos;
        ++m_column;
    }
    SourcePos here() const { return {m_file, m_line, m_column}; }

    std::string_view m_text;
    const std::string* m_file;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_column = 1;
    bool m_at_line_start = true;
    bool m_has_peeked = false;
    bool m_lenient = false;
    Token m_peeked;
    bool m_failed = false; // to lex the token just taken
    CompileError m_error;  // why
};

} // namespace pm::rc

#include "preprocessor.h"

#include <algorithm>

namespace pm::rc {

namespace {

constexpr int max_include_depth = 16;
constexpr int max_include_count = 200;

} // namespace

Preprocessed Preprocessor::run(const std::string& script) {
    m_out = {};
    m_files.push_back(script);
    SourcePos start{&m_files.back(), 1, 1};
    auto file = m_loader(script, false, "");
    if (!file)
        fail(start, "cannot open the script");
    process_file(*file, 0); // ends the tokens with the script's end
    return std::move(m_out);
}

bool Preprocessor::active() const {
    return m_conditionals.empty() || m_conditionals.back().taking;
}

void Preprocessor::process_file(const SourceFile& file, int depth) {
    m_files.push_back(file.path);
    const std::string* name = &m_files.back();
    if (std::find(m_once.begin(), m_once.end(), file.path) != m_once.end())
        return;
    const std::size_t outer_conditionals = m_file_conditionals;
    m_file_conditionals = m_conditionals.size();
    Lexer lexer(file.text, name);
    for (;;) {
        lexer.set_lenient(!active());
        Token token = lexer.next();
        if (token.kind == TokenKind::end) {
            if (m_conditionals.size() > m_file_conditionals)
                fail(m_conditionals.back().pos, "#if without #endif");
            m_file_conditionals = outer_conditionals;
            if (depth == 0) {
                token.pos.file = name;
                m_out.tokens.push_back(token);
            }
            return;
        }
        if (token.kind == TokenKind::punct && token.text == "#" && token.first_on_line) {
            directive(lexer, token, file.path, depth);
            continue;
        }
        if (active())
            m_out.tokens.push_back(std::move(token));
    }
}

std::vector<Token> Preprocessor::rest_of_directive(Lexer& lexer) {
    std::vector<Token> tokens;
    while (!lexer.at_end_of_line())
        tokens.push_back(lexer.next());
    return tokens;
}

void Preprocessor::directive(Lexer& lexer, const Token& hash, const std::string& path, int depth) {
    if (lexer.at_end_of_line() || lexer.peek().kind != TokenKind::identifier)
        fail(hash.pos, "expected a directive after '#'");
    const Token name = lexer.next();
    const std::string& d = name.text;

    auto expect_name = [&](std::vector<Token>& rest) -> const Token& {
        if (rest.empty() || rest[0].kind != TokenKind::identifier)
            fail(rest.empty() ? name.pos : rest[0].pos, "expected a name after #" + d);
        if (rest.size() > 1)
            fail(rest[1].pos, "unexpected text after #" + d + " " + rest[0].text);
        return rest[0];
    };

    if (d == "ifdef" || d == "ifndef") {
        auto rest = rest_of_directive(lexer);
        const Token& macro = expect_name(rest);
        const bool defined = m_out.defines.count(macro.text) > 0;
        const bool parent = active();
        m_conditionals.push_back(
            {name.pos, parent && (d == "ifdef" ? defined : !defined), false, parent});
        return;
    }
    if (d == "else" || d == "endif") {
        auto rest = rest_of_directive(lexer);
        if (!rest.empty())
            fail(rest[0].pos, "unexpected text after #" + d);
        if (m_conditionals.size() <= m_file_conditionals)
            fail(name.pos, "#" + d + " without #ifdef or #ifndef");
        if (d == "endif") {
            m_conditionals.pop_back();
            return;
        }
        auto& c = m_conditionals.back();
        if (c.had_else)
            fail(name.pos, "second #else");
        c.had_else = true;
        c.taking = c.parent_active && !c.taking;
        return;
    }
    if (d == "if" || d == "elif") {
        // Left-out text may hold conditions we cannot evaluate; only their nesting counts.
        if (d == "if" && !active()) {
            lexer.rest_of_line();
            m_conditionals.push_back({name.pos, false, false, false});
            return;
        }
        if (d == "elif" && m_conditionals.size() > m_file_conditionals &&
            !m_conditionals.back().parent_active) {
            lexer.rest_of_line();
            return;
        }
        fail(name.pos, "#" + d + " is not supported; use #ifdef or #ifndef");
    }
    if (!active()) {
        lexer.rest_of_line();
        return;
    }
    if (d == "define") {
        auto rest = rest_of_directive(lexer);
        if (rest.empty() || rest[0].kind != TokenKind::identifier)
            fail(rest.empty() ? name.pos : rest[0].pos, "expected a name after #define");
        if (rest.size() > 1 && rest[1].kind == TokenKind::punct && rest[1].text == "(" &&
            rest[1].pos.column == rest[0].pos.column + int(rest[0].text.size()))
            fail(rest[1].pos, "macros with parameters are not supported");
        Define define{{rest.begin() + 1, rest.end()}, rest[0].pos};
        m_out.defines[rest[0].text] = std::move(define);
        return;
    }
    if (d == "undef") {
        auto rest = rest_of_directive(lexer);
        m_out.defines.erase(expect_name(rest).text);
        return;
    }
    if (d == "include") {
        std::string included;
        bool angled = false;
        if (lexer.at_end_of_line())
            fail(name.pos, "expected \"name\" or <name> after #include");
        const Token& next = lexer.peek();
        if (next.kind == TokenKind::string) {
            included = lexer.next().text;
            auto rest = rest_of_directive(lexer);
            if (!rest.empty())
                fail(rest[0].pos, "unexpected text after #include");
        } else if (next.kind == TokenKind::punct && next.text == "<") {
            const SourcePos at = next.pos;
            std::string line = lexer.rest_of_line();
            const auto close = line.find('>');
            if (close == std::string::npos || close == 0)
                fail(at, "expected <name> after #include");
            included = line.substr(0, close);
            angled = true;
        } else {
            fail(name.pos, "expected \"name\" or <name> after #include");
        }
        if (depth + 1 > max_include_depth)
            fail(name.pos, "#include nested too deeply");
        if (++m_include_count > max_include_count)
            fail(name.pos, "too many #include files");
        auto file = m_loader(included, angled, path);
        if (!file)
            fail(name.pos, "cannot open include file '" + included + "'");
        process_file(*file, depth + 1);
        return;
    }
    if (d == "pragma") {
        auto rest = rest_of_directive(lexer);
        if (!rest.empty() && rest[0].text == "once")
            m_once.push_back(path);
        return;
    }
    if (d == "error")
        fail(name.pos, "#error " + lexer.rest_of_line());
    fail(name.pos, "unknown directive '#" + d + "'");
}

} // namespace pm::rc

/*
 * Works on demand: a request for a token runs find_token(), which carries out directives and drops
 * left-out text until a token for the caller turns up. The files being read form a stack, m_open:
 * #include pushes onto it and the end of a file pops it. Open conditionals form a second stack
 * shared by all files, and m_file_conditionals marks where the current file's part of it begins.
 * start() must come first, since the token calls read the top of m_open.
 */
#include "preprocessor.h"

#include <algorithm>

namespace pm::rc {

namespace {

constexpr int max_include_depth = 16;
constexpr int max_include_count = 200;

} // namespace

void Preprocessor::start(const std::string& script) {
    m_files.push_back(script);
    auto loaded = m_loader(script, false, "");
    if (!loaded.file)
        fail(no_place, loaded.failure.empty() ? "cannot open " + script : loaded.failure);
    count_input(*loaded.file, no_place);
    open_file(std::move(*loaded.file), 0);
}

// Runs once the loader has delivered a file and before it is opened, so a file too large is never
// lexed. The limit is on the sum; exactly 16 MiB passes, and a file included twice counts twice.
void Preprocessor::count_input(const SourceFile& file, const SourcePos& at) {
    const bool first = m_input_size == 0;
    m_input_size += file.text.size();
    if (m_input_size > max_input_size)
        fail(at, file.path + ": too large (" + std::to_string(m_input_size) +
                     (first ? " bytes" : " bytes with the files read before it") +
                     "; the limit is " + std::to_string(max_input_size) + ")");
}

// The innermost conditional is enough: its `taking` is set only if the text around it is being
// read too.
bool Preprocessor::active() const {
    return m_conditionals.empty() || m_conditionals.back().taking;
}

void Preprocessor::open_file(SourceFile file, int depth) {
    m_inputs.push_back({file.path, file.identity});
    m_files.push_back(file.path);
    const std::string& name = m_files.back();
    if (std::find(m_once.begin(), m_once.end(), file.path) != m_once.end())
        return;
    const std::string& text = m_texts.emplace_back(std::move(file.text));
    // Lexers, names and constants refer to strings in m_files and m_texts; a deque does not move
    // its elements on push_back, which keeps the references good. The old m_file_conditionals is
    // saved here before the next line overwrites it.
    m_open.push_back({name, Lexer(text, &name), depth, m_file_conditionals});
    m_file_conditionals = m_conditionals.size();
}

// The token given is the current file's lexer's own, peeked there: tokens are not copied
// on their way to the parser.
const Token& Preprocessor::find_token() {
    while (!m_ended) {
        OpenFile& file = m_open.back();
        // Set before each peek, as the directive just read may have switched the text on or off.
        file.lexer.set_lenient(!active());
        const Token& token = file.lexer.peek();
        if (token.kind == TokenKind::end) {
            if (m_conditionals.size() > m_file_conditionals)
                fail(m_conditionals.back().pos, "#if without #endif");
            m_file_conditionals = file.outer_conditionals;
            if (file.depth == 0) {
                // Copied because the token belongs to a lexer that pop_back() destroys. Its
                // position is pointed at the string in m_files, which outlives that lexer.
                m_end = token;
                m_end.pos.file = &file.path;
                m_ended = true;
            }
            m_open.pop_back();
            continue;
        }
        // Looked for in left-out text as well, or the #else or #endif that ends it would be
        // missed. A # further along a line is an ordinary token.
        if (token.kind == TokenKind::punct && token.text == "#" && token.first_on_line) {
            const Token hash = file.lexer.next();
            directive(file.lexer, hash, file.path, file.depth);
            continue;
        }
        if (active()) {
            m_ready = &token;
            return token;
        }
        file.lexer.skip();
    }
    return m_end;
}

// peek() carries out pending directives, so that m_open.back() is the file the token stands in.
// Once the script has ended m_open is empty, and m_end is given however often this is called.
Token Preprocessor::next() {
    peek();
    m_ready = nullptr;
    return m_ended ? m_end : m_open.back().lexer.next();
}

void Preprocessor::skip() {
    peek();
    m_ready = nullptr;
    if (!m_ended)
        m_open.back().lexer.skip();
}

void Preprocessor::expect_end_of_directive(const DirectiveLine& line) {
    if (!line.lexer.at_end_of_line())
        fail(line.lexer.next().pos, "unexpected text after #" + line.name.text);
}

// The one name that #ifdef, #ifndef and #undef take.
std::string Preprocessor::name_of_directive(const DirectiveLine& line) {
    Lexer& lexer = line.lexer;
    const std::string& d = line.name.text;
    if (lexer.at_end_of_line())
        fail(line.name.pos, "expected a name after #" + d);
    Token name = lexer.next();
    if (name.kind != TokenKind::identifier)
        fail(name.pos, "expected a name after #" + d);
    if (!lexer.at_end_of_line())
        fail(lexer.next().pos, "unexpected text after #" + d + " " + excerpt(name.text));
    return std::move(name.text);
}

// Names are compared whole, so the order is free. A directive marked false has its line dropped
// when it stands in left-out text.
const Preprocessor::DirectiveKind Preprocessor::directive_kinds[] = {
    {"ifdef", &Preprocessor::ifdef, true},       {"ifndef", &Preprocessor::ifndef, true},
    {"else", &Preprocessor::else_branch, true},  {"endif", &Preprocessor::endif, true},
    {"if", &Preprocessor::unsupported_if, true}, {"elif", &Preprocessor::unsupported_elif, true},
    {"define", &Preprocessor::define, false},    {"undef", &Preprocessor::undef, false},
    {"include", &Preprocessor::include, false},  {"pragma", &Preprocessor::pragma, false},
    {"error", &Preprocessor::error, false},
};

void Preprocessor::directive(Lexer& lexer, const Token& hash, const std::string& path, int depth) {
    if (lexer.at_end_of_line() || lexer.peek().kind != TokenKind::identifier)
        fail(hash.pos, "expected a directive after '#'");
    const Token name = lexer.next();
    for (const auto& kind : directive_kinds) {
        if (name.text != kind.name)
            continue;
        if (!active() && !kind.read_in_left_out_text)
            lexer.rest_of_line();
        else
            (this->*kind.handler)({lexer, name, path, depth});
        return;
    }
    if (!active()) {
        lexer.rest_of_line();
        return;
    }
    fail(name.pos, "unknown directive '#" + excerpt(name.text) + "'");
}

void Preprocessor::ifdef(const DirectiveLine& line) {
    begin_conditional(line, m_defines.contains(name_of_directive(line)));
}

void Preprocessor::ifndef(const DirectiveLine& line) {
    begin_conditional(line, !m_defines.contains(name_of_directive(line)));
}

// Pushed in left-out text too, to pair with its #endif. The parent's state is kept for #else,
// which would otherwise switch text on inside a branch that is left out.
void Preprocessor::begin_conditional(const DirectiveLine& line, bool taking) {
    const bool parent = active();
    m_conditionals.push_back({line.name.pos, parent && taking, false, parent});
}

void Preprocessor::else_branch(const DirectiveLine& line) {
    expect_end_of_directive(line);
    // A file cannot touch the conditionals it inherited: included inside one #ifndef, it starts
    // with both numbers at 1, and an #else of its own is a fault.
    if (m_conditionals.size() <= m_file_conditionals)
        fail(line.name.pos, "#else without #ifdef or #ifndef");
    auto& c = m_conditionals.back();
    if (c.had_else)
        fail(line.name.pos, "second #else");
    c.had_else = true;
    c.taking = c.parent_active && !c.taking;
}

void Preprocessor::endif(const DirectiveLine& line) {
    expect_end_of_directive(line);
    if (m_conditionals.size() <= m_file_conditionals)
        fail(line.name.pos, "#endif without #ifdef or #ifndef");
    m_conditionals.pop_back();
}

// Left-out text may hold conditions we cannot evaluate; only their nesting counts.
void Preprocessor::unsupported_if(const DirectiveLine& line) {
    if (active())
        fail(line.name.pos, "#if is not supported; use #ifdef or #ifndef");
    line.lexer.rest_of_line();
    // All false, so that no #else switches this text on and an #elif in it is passed over.
    m_conditionals.push_back({line.name.pos, false, false, false});
}

void Preprocessor::unsupported_elif(const DirectiveLine& line) {
    // Passed over only where the whole conditional lies in left-out text. Elsewhere the choice of
    // branch would matter, so it is a fault even after a branch that was not taken.
    if (m_conditionals.size() <= m_file_conditionals || m_conditionals.back().parent_active)
        fail(line.name.pos, "#elif is not supported; use #ifdef or #ifndef");
    line.lexer.rest_of_line();
}

// The value is lexed here, for its faults to show where it is defined, and kept as text.
void Preprocessor::define(const DirectiveLine& line) {
    Lexer& lexer = line.lexer;
    if (lexer.at_end_of_line())
        fail(line.name.pos, "expected a name after #define");
    const Token name = lexer.next();
    if (name.kind != TokenKind::identifier)
        fail(name.pos, "expected a name after #define");
    const std::string_view text = lexer.text();
    Define define;
    define.pos = name.pos;
    if (!lexer.at_end_of_line()) {
        const Token first = lexer.next();
        // A parenthesis touching the name means parameters: in #define F(x) at the start of a file
        // the name is at 8 with size 1 and the parenthesis at 9. After a space it would be at 10
        // and begin the value.
        if (first.kind == TokenKind::punct && first.text == "(" &&
            first.offset == name.offset + name.text.size())
            fail(first.pos, "macros with parameters are not supported");
        define.pos = first.pos;
        std::size_t end = lexer.offset();
        while (!lexer.at_end_of_line()) {
            lexer.skip();
            end = lexer.offset();
        }
        define.value_start = text.data() + first.offset;
        // Fits 32 bits, since count_input() keeps every text within 16 MiB.
        define.value_size = static_cast<std::uint32_t>(end - first.offset);
    }
    // The name is passed as a view of the file's text, not of the local token, which ends with
    // this call.
    m_defines.define(text.substr(name.offset, name.text.size()), define);
}

void Preprocessor::undef(const DirectiveLine& line) {
    m_defines.undefine(name_of_directive(line));
}

void Preprocessor::include(const DirectiveLine& line) {
    Lexer& lexer = line.lexer;
    const SourcePos at = line.name.pos;
    std::string included;
    bool angled = false;
    if (lexer.at_end_of_line())
        fail(at, "expected \"name\" or <name> after #include");
    const Token& next = lexer.peek();
    if (next.kind == TokenKind::string) {
        included = lexer.next().text;
        expect_end_of_directive(line);
    } else if (next.kind == TokenKind::punct && next.text == "<") {
        const SourcePos open = next.pos;
        const std::string_view rest = lexer.rest_of_line();
        const auto close = rest.find('>');
        if (close == std::string::npos || close == 0)
            fail(open, "expected <name> after #include");
        included = rest.substr(0, close);
        angled = true;
    } else {
        fail(at, "expected \"name\" or <name> after #include");
    }
    // Both limits are checked before the loader is asked. The script has depth 0, so the deepest
    // file is at 16, while the count runs over the whole compilation.
    if (line.depth + 1 > max_include_depth)
        fail(at, "#include nested too deeply");
    if (++m_include_count > max_include_count)
        fail(at, "too many #include files");
    auto loaded = m_loader(included, angled, line.path);
    if (!loaded.file)
        fail(at, loaded.failure.empty() ? "cannot open include file '" + excerpt(included) + "'"
                                        : loaded.failure);
    count_input(*loaded.file, at);
    open_file(std::move(*loaded.file), line.depth + 1);
}

void Preprocessor::pragma(const DirectiveLine& line) {
    Lexer& lexer = line.lexer;
    if (lexer.at_end_of_line())
        return;
    if (lexer.next().text == "once")
        m_once.push_back(line.path);
    while (!lexer.at_end_of_line())
        lexer.next();
}

void Preprocessor::error(const DirectiveLine& line) {
    const std::string_view text = line.lexer.rest_of_line();
    const auto start = text.find_first_not_of(" \t");
    fail(line.name.pos,
         "#error " + excerpt(start == std::string_view::npos ? "" : text.substr(start)));
}

} // namespace pm::rc

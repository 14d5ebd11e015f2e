// Reads a script with its #include files into one token sequence, keeping the #define
// constants aside and dropping what #ifdef / #ifndef leave out.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lexer.h"

namespace pm::rc {

struct SourceFile {
    std::string path; // as it appears in messages
    std::string text;
};

// The most one file may hold, and all files of one compilation together: far above any real
// script, and small enough that a compilation stays quick and its memory bounded.
inline constexpr std::size_t max_input_size = 16 * 1024 * 1024;

// What a loader gives: the file; or, when there is none, the whole message saying why an
// existing file could not be read ("inc/a.h: too large (...)"), or no message when no file
// of that name exists.
struct LoadedSource {
    std::optional<SourceFile> file;
    std::string failure;
};

// Finds an included file: the name written, whether it was <angled>, and the path of the
// file that includes it (empty for the script itself).
using SourceLoader =
    std::function<LoadedSource(const std::string& name, bool angled, const std::string& from)>;

struct Define {
    std::vector<Token> value; // empty for a name defined without a value
    SourcePos pos;
};

struct Preprocessed {
    std::vector<Token> tokens; // ends with one TokenKind::end token
    std::map<std::string, Define> defines;
};

class Preprocessor {
  public:
    explicit Preprocessor(SourceLoader loader) : m_loader(std::move(loader)) {}

    // Throws CompileError.
    Preprocessed run(const std::string& script);

    // Positions refer to these strings; they live as long as the preprocessor.
    const std::deque<std::string>& files() const { return m_files; }

  private:
    // A directive line being read: its lexer, standing after the directive's name.
    struct DirectiveLine {
        Lexer& lexer;
        const Token& name;
        const std::string& path; // of the file it is in
        int depth;               // of that file's #include nesting
    };
    using DirectiveHandler = void (Preprocessor::*)(const DirectiveLine&);
    struct DirectiveKind {
        std::string_view name;
        DirectiveHandler handler;
        bool read_in_left_out_text; // conditionals must be, to keep their nesting
    };
    static const DirectiveKind directive_kinds[];

    void process_file(const SourceFile& file, int depth);
    void directive(Lexer& lexer, const Token& hash, const std::string& path, int depth);
    void ifdef(const DirectiveLine& line);
    void ifndef(const DirectiveLine& line);
    void begin_conditional(const DirectiveLine& line, bool taking);
    void else_branch(const DirectiveLine& line);
    void endif(const DirectiveLine& line);
    void unsupported_if(const DirectiveLine& line);
    void unsupported_elif(const DirectiveLine& line);
    void define(const DirectiveLine& line);
    void undef(const DirectiveLine& line);
    void include(const DirectiveLine& line);
    void pragma(const DirectiveLine& line);
    void error(const DirectiveLine& line);
    std::vector<Token> rest_of_directive(Lexer& lexer);
    void expect_end_of_directive(const DirectiveLine& line);
    std::string name_of_directive(const DirectiveLine& line);
    void count_input(const SourceFile& file, const SourcePos& at);
    bool active() const;

    struct Conditional {
        SourcePos pos;
        bool taking; // this branch is being read
        bool had_else;
        bool parent_active;
    };

    SourceLoader m_loader;
    std::deque<std::string> m_files;
    std::vector<std::string> m_once;
    std::vector<Conditional> m_conditionals;
    std::size_t m_file_conditionals = 0; // how many of them the current file inherited
    Preprocessed m_out;
    int m_include_count = 0;
    std::size_t m_input_size = 0; // bytes of every file read so far
};

} // namespace pm::rc

// Reads a script with its #include files, keeping the #define constants aside and dropping
// what #ifdef / #ifndef leave out.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "defines.h"
#include "lexer.h"

namespace pm::rc {

// Which file on disk a file is; 0 and 0 for one that is not on disk.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct SourceFile {
    std::string path; // as it appears in messages
    std::string text;
    FileIdentity identity;
};

// A file that was read, as the output is told from the inputs.
struct InputFile {
    std::string path;
    FileIdentity identity;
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

// Reads a script with its #include files as one sequence of tokens, taken one at a time as a
// lexer's are: a
// file is read only as far as the tokens taken so far, so that a compilation stops at its
// first fault and holds only the files' text, the constants and the open conditionals.
class Preprocessor {
  public:
    explicit Preprocessor(SourceLoader loader) : m_loader(std::move(loader)) {}

    // Opens the script. Throws CompileError, as do peek() and next(); the last token is the
    // script's TokenKind::end.
    void start(const std::string& script);
    const Token& peek() { return m_ready ? *m_ready : find_token(); }
    Token next();
    // Takes the token peek() gives without moving it anywhere.
    void skip();

    const Defines& defines() const { return m_defines; }
    // Every file read, the script first, in the order read; for telling the output from
    // the inputs.
    const std::vector<InputFile>& inputs() const { return m_inputs; }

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

    // A file being read, with what its end must check and restore.
    struct OpenFile {
        const std::string& path;
        Lexer lexer;
        int depth;
        std::size_t outer_conditionals;
    };

    const Token& find_token();
    void open_file(SourceFile file, int depth);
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
    std::deque<std::string> m_texts; // of the files read; constants point into them
    std::vector<InputFile> m_inputs;
    std::deque<OpenFile> m_open; // the script, and the #include files inside it
    std::vector<std::string> m_once;
    std::deque<Conditional> m_conditionals; // no copy of them all when they grow
    std::size_t m_file_conditionals = 0;    // how many of them the current file inherited
    Defines m_defines;
    const Token* m_ready = nullptr; // the token peek() found, until it is taken
    Token m_end;                    // once the script's end is reached
    bool m_ended = false;
    int m_include_count = 0;
    std::size_t m_input_size = 0; // bytes of every file read so far
};

} // namespace pm::rc

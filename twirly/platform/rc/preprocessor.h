// Reads a script with its #include files into one token sequence, keeping the #define
// constants aside and dropping what #ifdef / #ifndef leave out.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lexer.h"

namespace pm::rc {

struct SourceFile {
    std::string path; // as it appears in messages
    std::string text;
};

// Finds an included file: the name written, whether it was <angled>, and the path of the
// file that includes it (empty for the script itself).
using SourceLoader = std::function<std::optional<SourceFile>(const std::string& name, bool angled,
                                                             const std::string& from)>;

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
    void process_file(const SourceFile& file, int depth);
    void directive(Lexer& lexer, const Token& hash, const std::string& path, int depth);
    std::vector<Token> rest_of_directive(Lexer& lexer);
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
};

} // namespace pm::rc

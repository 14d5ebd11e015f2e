// Numbers in scripts: decimal and hexadecimal literals and #define constants, joined by |, +
// and -, with unary - and ~ and parentheses. Constants are evaluated where they are used,
// with the definitions in force there.
#pragma once

#include <cstdint>

#include "defines.h"
#include "lexer.h"

namespace pm::rc {

class Preprocessor;

// Evaluates the expressions of one compilation. Each constant is worked out once, at its
// first use, so that constants built from constants cost time in proportion to their text,
// not to the number of paths through them; a definition replaced or removed makes them be
// worked out again, within a bound on the tokens that all of this reads.
class Evaluator {
  public:
    explicit Evaluator(const Defines& defines) : m_defines(defines) {}

    // Evaluates the expression that the script stands at and takes it. Throws CompileError.
    std::int64_t evaluate(Preprocessor& script);

  private:
    // Over the script, or over a Lexer of a constant's value.
    template <class Tokens> class Expression;
    const Defines& m_defines;
    std::size_t m_tokens_worked_out_again = 0;
};

} // namespace pm::rc

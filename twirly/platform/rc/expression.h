// Numbers in scripts: decimal and hexadecimal literals and #define constants, joined by |, +
// and -, with unary - and ~ and parentheses. Constants are evaluated where they are used.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "preprocessor.h"

namespace pm::rc {

// Evaluates the expressions of one compilation. Each constant is worked out once, at its
// first use, so that constants built from constants cost time in proportion to their text,
// not to the number of paths through them.
class Evaluator {
  public:
    explicit Evaluator(const Preprocessed& in) : m_in(in) {}

    // Evaluates the expression at tokens[pos] and advances pos past it. Throws CompileError.
    std::int64_t evaluate(const std::vector<Token>& tokens, std::size_t& pos);

  private:
    class Expression;
    const Preprocessed& m_in;
    std::map<const Define*, std::int64_t> m_values;
};

} // namespace pm::rc

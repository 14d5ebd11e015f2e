// Numbers in scripts: decimal and hexadecimal literals and #define constants, joined by |, +
// and -, with unary - and ~ and parentheses. Constants are evaluated where they are used.
#pragma once

#include <cstdint>
#include <vector>

#include "preprocessor.h"

namespace pm::rc {

// Evaluates the expression at tokens[pos] and advances pos past it. Throws CompileError.
std::int64_t evaluate(const Preprocessed& in, const std::vector<Token>& tokens, std::size_t& pos);

} // namespace pm::rc

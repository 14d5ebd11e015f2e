// Positions in resource scripts and the error the compiler stops at.
#pragma once

#include <string>

namespace pm::rc {

struct SourcePos {
    const std::string* file = nullptr; // owned by the compilation's file list
    int line = 1;
    int column = 1; // counted in characters, from 1
};

// Thrown inside the compiler and caught at its entry point; never leaves compile_script().
struct CompileError {
    SourcePos pos;
    std::string message;
};

[[noreturn]] inline void fail(const SourcePos& pos, std::string message) {
    throw CompileError{pos, std::move(message)};
}

} // namespace pm::rc

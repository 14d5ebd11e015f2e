// Positions in resource scripts, the error the compiler stops at, and how messages quote
// text from the script.
#pragma once

#include <string>
#include <string_view>

namespace pm::rc {

struct SourcePos {
    const std::string* file = nullptr; // owned by the compilation's file list
    int line = 1;                      // 0: the message is about a file as a whole
    int column = 1;                    // counted in characters, from 1
};

// Thrown inside the compiler and caught at its entry point; never leaves compile_script().
struct CompileError {
    SourcePos pos;
    std::string message;
};

[[noreturn]] inline void fail(const SourcePos& pos, std::string message) {
    throw CompileError{pos, std::move(message)};
}

// Where a message about a file as a whole is: a script that cannot be read.
inline constexpr SourcePos no_place{nullptr, 0, 0};

// Text from a script as a message quotes it: whole when short, else its first characters
// and "...", so that a message stays one readable line whatever the script holds.
std::string excerpt(std::string_view text);

} // namespace pm::rc

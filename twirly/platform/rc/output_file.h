// Where pmrc writes what it makes, as compilers do: a regular file is replaced whole (a new
// file beside it, renamed over it), through any symbolic links that lead to it; a device or
// a FIFO is written through and stays what it is.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "preprocessor.h"

namespace pm::rc {

struct OutputTarget {
    std::string path; // the name given, with its symbolic links followed
    bool exists = false;
    bool write_through = false; // a device or a FIFO
    FileIdentity identity;      // when it exists
};

// Finds what `name` leads to. Fails, with the message, for a folder or a name that cannot be
// followed.
std::optional<OutputTarget> find_output(const std::string& name, std::string& failure);

// Writes through `write` into the target; `name` is the name given, for messages. On failure
// a replaced file is left as it was.
bool write_output(const OutputTarget& target, const std::string& name,
                  const std::function<void(std::ostream&)>& write, std::string& failure);

} // namespace pm::rc

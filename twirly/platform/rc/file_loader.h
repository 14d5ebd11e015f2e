// Finds scripts and included files on disk.
#pragma once

#include <string>
#include <vector>

#include "preprocessor.h"

namespace pm::rc {

// The script is opened as named. #include "name" looks beside the including file first, then
// in each include directory in order; #include <name> only in the include directories.
SourceLoader file_loader(std::vector<std::string> include_dirs);

} // namespace pm::rc

// The resource compiler as a library: script in, binary templates out, and the two things
// made from them (the generated C++ source and the listing).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "preprocessor.h"

namespace pm::rc {

struct CompiledResource {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    std::vector<std::uint8_t> bytes;
};

struct CompileResult {
    bool ok = false;
    std::string error; // when not ok: "file:line:column: message", or "pmrc: message" for a
                       // file that cannot be read as a whole
    std::vector<CompiledResource> resources; // in script order
    std::vector<InputFile> inputs;           // every file read, the script first
};

CompileResult compile_script(const std::string& script, const SourceLoader& loader);

// C++ source that registers every resource in the program's resource table at static
// initialisation. Written as it is made: it is several times the size of the templates.
void write_source(std::ostream& out, const std::vector<CompiledResource>& resources,
                  const std::string& script_name);

// The templates as read back: MENU/DIALOG lines, then one line per item.
void write_listing(std::ostream& out, const std::vector<CompiledResource>& resources);

} // namespace pm::rc

// Compiles arbitrary script text in memory, with one small header to include, and lists
// whatever compiles.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "compiler.h"

// Each input is taken as the whole script. The loader answers from memory, so a run opens no
// source files.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    const auto loader = [&](const std::string& name, bool,
                            const std::string& from) -> pm::rc::LoadedSource {
        // An empty `from` asks for the script itself; an include request carries the including
        // file's name.
        if (from.empty())
            return {pm::rc::SourceFile{"fuzz.rc", script, {}}, {}};
        if (name == "ids.h")
            return {pm::rc::SourceFile{"ids.h",
                                       "#ifndef IDS_H\n#define IDS_H\n#define ONE 1\n"
                                       "#define TWO (ONE + 1)\n#endif\n",
                                       {}},
                    {}};
        // Neither a file nor a failure, as file_loader answers when its search finds nothing.
        return {};
    };
    const auto result = pm::rc::compile_script("fuzz.rc", loader);
    if (result.ok) {
        // The text is discarded; formatting it exercises both writers.
        std::ostringstream out;
        pm::rc::write_listing(out, result.resources);
        pm::rc::write_source(out, result.resources, "fuzz.rc");
    }
    return 0;
}

// Scripts and headers held in memory for the compiler tests.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "compiler.h"

// Compiles scripts held in a map from file name to text, so a test needs no files on disk. A
// loader answers the compiler's requests from that map, and the compiled resources can then be
// turned into a listing or source text to compare as strings.
inline pm::rc::CompileResult compile_in_memory(const std::map<std::string, std::string>& files,
                                               const std::string& script = "t.rc") {
    // Names must match a key exactly; the other two arguments are ignored, so no folder is
    // searched.
    const auto loader = [&](const std::string& name, bool,
                            const std::string&) -> pm::rc::LoadedSource {
        const auto it = files.find(name);
        if (it == files.end())
            return {};
        return {pm::rc::SourceFile{it->first, it->second, {}}, {}};
    };
    return pm::rc::compile_script(script, loader);
}

inline std::string listing_of(const std::vector<pm::rc::CompiledResource>& resources) {
    std::ostringstream out;
    pm::rc::write_listing(out, resources);
    return out.str();
}

inline std::string source_of(const std::vector<pm::rc::CompiledResource>& resources,
                             const std::string& script_name) {
    std::ostringstream out;
    pm::rc::write_source(out, resources, script_name);
    return out.str();
}

inline pm::rc::CompileResult compile_text(const std::string& text) {
    return compile_in_memory({{"t.rc", text}});
}

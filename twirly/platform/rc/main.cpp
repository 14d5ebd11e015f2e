// pmrc: compiles a resource script into a C++ source that registers its templates.
//
//   pmrc [-I DIR]... SCRIPT -o OUTPUT.cpp
//   pmrc --list [-I DIR]... SCRIPT
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "compiler.h"
#include "file_loader.h"

namespace fs = std::filesystem;

namespace {

// Writes beside the target and renames, so that a failed run never leaves a partial file.
bool write_atomically(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << "pmrc: cannot write " << temp << ": " << std::strerror(errno) << "\n";
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::cerr << "pmrc: cannot rename " << temp << " to " << path << ": " << ec.message()
                  << "\n";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int usage() {
    std::cerr << "usage: pmrc [-I DIR]... SCRIPT -o OUTPUT.cpp\n"
                 "       pmrc --list [-I DIR]... SCRIPT\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> include_dirs;
    std::string script, output;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            list = true;
        } else if (arg == "-I" || arg == "-o") {
            if (i + 1 == argc)
                return usage();
            (arg == "-I" ? include_dirs.emplace_back() : output) = argv[++i];
        } else if (arg.starts_with("-I") && arg.size() > 2) {
            include_dirs.push_back(arg.substr(2));
        } else if (arg.starts_with("-") || !script.empty()) {
            return usage();
        } else {
            script = arg;
        }
    }
    if (script.empty() || list == !output.empty())
        return usage();

    if (!fs::is_regular_file(script)) {
        std::cerr << "pmrc: cannot open " << script << "\n";
        return 1;
    }
    const auto result = pm::rc::compile_script(script, pm::rc::file_loader(include_dirs));
    if (!result.ok) {
        std::cerr << result.error << "\n";
        return 1;
    }
    if (list) {
        std::cout << pm::rc::list_resources(result.resources) << std::flush;
        return std::cout ? 0 : 1;
    }
    const std::string name = fs::path(script).filename().string();
    return write_atomically(output, pm::rc::generate_source(result.resources, name)) ? 0 : 1;
}

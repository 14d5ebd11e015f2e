// pmrc: compiles a resource script into a C++ source that registers its templates.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>

#include "compiler.h"
#include "file_loader.h"
#include "output_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* usage_text = "usage: pmrc [-I DIR]... SCRIPT -o OUTPUT.cpp\n"
                                   "       pmrc --list [-I DIR]... SCRIPT\n";

constexpr const char* help_text =
    "Compiles a resource script (MENU and DLGTEMPLATE) into a C++ source that registers\n"
    "the binary templates in the program's resource table.\n"
    "\n"
    "  -I DIR        look in DIR for #include files (also -IDIR); may be repeated\n"
    "  -o FILE       write the C++ source to FILE (a device or FIFO is written through)\n"
    "  --list        write the compiled templates to standard output instead\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "#include \"name\" looks beside the including file, then in the -I folders, then in\n"
    "pmrc's own folder of headers (pmstyle.h); #include <name> skips the first.\n"
    "Exit status: 0 on success, 1 when the script does not compile, 2 for a bad command line.\n";

// Standard output holds the listing, the help or the version and nothing else: a failed
// write is a failure the user must see, not a silent status.
int print(const std::function<void(std::ostream&)>& write) {
    errno = 0;
    write(std::cout);
    std::cout << std::flush;
    if (std::cout)
        return 0;
    std::cerr << "pmrc: cannot write standard output" << (errno ? ": " : "")
              << (errno ? std::strerror(errno) : "") << "\n";
    return 1;
}

int usage_error(const std::string& message) {
    std::cerr << "pmrc: " << message << "\n" << usage_text;
    return 2;
}

// pmrc's own headers sit at a fixed place relative to its executable, the same in the build
// tree and in an installed tree, so that either finds them wherever it was put.
std::optional<std::string> own_include_dir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::nullopt;
    return (self.parent_path() / PMRC_INCLUDE_FROM_BINARY).lexically_normal().string();
}

// Nothing is written when the output is one of the inputs, whatever name leads to it.
bool write_source(const std::string& output, const std::string& script,
                  const pm::rc::CompileResult& result) {
    std::string failure;
    const auto target = pm::rc::find_output(output, failure);
    if (target && target->exists) {
        for (const auto& input : result.inputs) {
            if (input.identity == target->identity) {
                std::cerr << "pmrc: the output would overwrite the input " << input.path << "\n";
                return false;
            }
        }
    }
    const std::string name = fs::path(script).filename().string();
    if (!target ||
        !pm::rc::write_output(
            *target, output,
            [&](std::ostream& out) { pm::rc::write_source(out, result.resources, name); },
            failure)) {
        std::cerr << failure << "\n";
        return false;
    }
    return true;
}

int run(int argc, char** argv) {
    std::vector<std::string> include_dirs;
    std::string script, output;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help")
            return print([](std::ostream& out) { out << usage_text << "\n" << help_text; });
        if (arg == "--version")
            return print([](std::ostream& out) { out << "pmrc " PMRC_VERSION "\n"; });
        if (arg == "--list") {
            list = true;
        } else if (arg == "-I" || arg == "-o") {
            if (i + 1 == argc)
                return usage_error(arg == "-I" ? "-I needs a folder" : "-o needs a file name");
            (arg == "-I" ? include_dirs.emplace_back() : output) = argv[++i];
        } else if (arg.starts_with("-I") && arg.size() > 2) {
            include_dirs.push_back(arg.substr(2));
        } else if (arg.starts_with("-")) {
            return usage_error("unknown option '" + pm::rc::excerpt(arg) + "'");
        } else if (!script.empty()) {
            return usage_error("one script at a time: '" + pm::rc::excerpt(script) + "' and '" +
                               pm::rc::excerpt(arg) + "'");
        } else {
            script = arg;
        }
    }
    if (script.empty())
        return usage_error("no script given");
    if (list == !output.empty())
        return usage_error(list ? "--list and -o exclude each other" : "give -o or --list");

    if (auto own = own_include_dir())
        include_dirs.push_back(std::move(*own));
    const auto result = pm::rc::compile_script(script, pm::rc::file_loader(include_dirs));
    if (!result.ok) {
        std::cerr << result.error << "\n";
        return 1;
    }
    if (list)
        return print([&](std::ostream& out) { pm::rc::write_listing(out, result.resources); });
    return write_source(output, script, result) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // A fixed message through stdio: reporting must not need memory itself.
        std::fputs("pmrc: out of memory\n", stderr);
        return 1;
    }
}

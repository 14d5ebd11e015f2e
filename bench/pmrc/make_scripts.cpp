// Writes resource scripts of at most SIZE bytes each into FOLDER, one per shape that costs the
// compiler most for its size: constants built from constants, many resources, left-out text
// that does not lex, dense expressions, long words, a fault at the first character, names
// without values, definitions that keep changing under the constants built from them.
//   pmrc_make_scripts FOLDER [SIZE]    (SIZE default 1000000)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Shape = std::function<std::string(std::size_t size)>;

// Each constant names the one before it three times, so expanding the last of a chain as text
// would reach 3^60 uses of the first. As n+n-n is n, the value stays at the chain's starting 0 or
// 1 and cannot overflow.
std::string doubling_constants(std::size_t size) {
    std::string script;
    // The last tenth is kept for the menu items that use the constants.
    for (int chain = 0; script.size() < size * 9 / 10; ++chain) {
        const std::string c = "C" + std::to_string(chain) + "_";
        script += "#define " + c + "0 " + std::to_string(chain % 2) + "\n";
        for (int i = 1; i <= 60; ++i)
            script += "#define " + c + std::to_string(i) + " " + c + std::to_string(i - 1) + "+" +
                      c + std::to_string(i - 1) + "-" + c + std::to_string(i - 1) + "\n";
    }
    script += "MENU 1 {\n";
    // Only the last constant of a chain is used, which depends on all the others. At the default
    // size more than 300 chains exist, so the numbers 0 to 99 are all defined.
    for (int chain = 0; script.size() < size; ++chain)
        script += "  MENUITEM \"x\", C" + std::to_string(chain % 100) + "_60\n";
    return script + "}\n";
}

// Ids stop at 65535, the largest 16-bit value. At the default size that limit is met first, after
// 971919 bytes. The closing line then repeats id 1, a duplicate of the very first resource.
std::string many_resources(std::size_t size) {
    std::string script;
    for (int id = 1; id <= 65535 && script.size() < size; ++id)
        script += "MENU " + std::to_string(id) + " { }\n";
    return script + "MENU 1 { }\n";
}

// The condition is never true, so the stray signs and unclosed quotes are to be skipped, not read
// as tokens. The default size gives nearly 500000 such lines.
std::string left_out_lines_that_do_not_lex(std::size_t size) {
    std::string script = "#ifdef NOT_DEFINED\n";
    while (script.size() < size)
        script += "$\n\"\n";
    return script + "#endif\n";
}

// The running sum only swings between 0 and 1, so length alone is tested, never overflow.
std::string dense_expression(std::size_t size) {
    std::string script = "MENU 1 { MENUITEM \"x\", 0";
    while (script.size() < size)
        script += "+1-1";
    return script + " }\n";
}

std::string many_items(std::size_t size) {
    std::string script = "MENU 1 {\n";
    while (script.size() < size)
        script += "MENUITEM \"x\", 1\n";
    return script + "}\n";
}

// Only NAME_1 is used; the rest cost just their definition and storage.
std::string many_constants(std::size_t size) {
    std::string script;
    for (int i = 0; script.size() < size; ++i)
        script += "#define NAME_" + std::to_string(i) + " " + std::to_string(i) + "\n";
    return script + "MENU NAME_1 { }\n";
}

std::string long_word(std::size_t size) {
    return "MENU 1 { " + std::string(size, 'W') + " }\n";
}

std::string long_text(std::size_t size) {
    return "MENU 1 { MENUITEM \"" + std::string(size, 't') + "\", 1 }\n";
}

std::string commas(std::size_t size) {
    return std::string(size, ',');
}

std::string long_constant(std::size_t size) {
    std::string script = "#define A 1";
    while (script.size() + 40 < size)
        script += "+1-1";
    return script + "\nMENU 1 { MENUITEM \"a\", A }\n";
}

// Names as short as they go, each of its own.
std::string short_name(std::size_t n) {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    std::string out;
    do {
        out += letters[n % letters.size()];
        n /= letters.size();
    } while (n > 0);
    return out;
}

std::string names_without_values(std::size_t size) {
    std::string script;
    for (std::size_t i = 0; script.size() + 32 < size; ++i)
        script += "#define " + short_name(i) + "\n";
    return script + "MENU 1 { }\n";
}

// A wide constant built on one that is defined again before each use, so that each use
// works it out again.
std::string changing_definitions(std::size_t size) {
    std::string script = "#define Z 0\n#define W Z";
    while (script.size() < size / 2)
        script += "+Z-Z";
    script += "\n";
    for (int id = 1; id <= 65535 && script.size() + 60 < size; ++id)
        script += "#undef Z\n#define Z 1\nMENU " + std::to_string(id) + " { MENUITEM \"\", W }\n";
    return script;
}

// Halving rounds down for both sides, so an odd size still balances: 5 gives two of each.
std::string deep_parentheses(std::size_t size) {
    return "MENU " + std::string(size / 2, '(') + "1" + std::string(size / 2, ')') + " { }\n";
}

// X is never defined, so every level is kept and stays open until the end. Only the opening lines
// count towards half the size: 1000000 gives 50000 levels and about 850000 bytes, as the closing
// lines are shorter.
std::string nested_conditionals(std::size_t size) {
    std::string script;
    std::size_t depth = 0;
    for (; script.size() < size / 2; ++depth)
        script += "#ifndef X\n";
    for (; depth > 0; --depth)
        script += "#endif\n";
    return script + "MENU 1 { }\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pmrc_make_scripts FOLDER [SIZE]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::size_t size = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000000;
    const std::vector<std::pair<const char*, Shape>> shapes = {
        {"doubling_constants", doubling_constants},
        {"many_resources", many_resources},
        {"left_out_lines_that_do_not_lex", left_out_lines_that_do_not_lex},
        {"dense_expression", dense_expression},
        {"many_items", many_items},
        {"many_constants", many_constants},
        {"long_word", long_word},
        {"long_text", long_text},
        {"deep_parentheses", deep_parentheses},
        {"nested_conditionals", nested_conditionals},
        {"commas", commas},
        {"long_constant", long_constant},
        {"names_without_values", names_without_values},
        {"changing_definitions", changing_definitions},
    };
    for (const auto& [name, make] : shapes) {
        std::ofstream out(folder + "/" + name + ".rc", std::ios::binary);
        // A shape may go past the size it is given by a line or so.
        const std::string script = make(size - std::min<std::size_t>(size, 64));
        if (script.size() > size) {
            std::fprintf(stderr, "%s: %zu bytes, more than %zu\n", name, script.size(), size);
            return 1;
        }
        out << script;
        if (!out) {
            std::fprintf(stderr, "cannot write %s/%s.rc\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}

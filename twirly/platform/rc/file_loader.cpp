#include "file_loader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pm::rc {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

SourceLoader file_loader(std::vector<std::string> include_dirs) {
    return [dirs = std::move(include_dirs)](const std::string& name, bool angled,
                                            const std::string& from) -> std::optional<SourceFile> {
        std::vector<fs::path> candidates;
        if (from.empty())
            candidates.push_back(name);
        else if (!angled)
            candidates.push_back(fs::path(from).parent_path() / name);
        if (!from.empty()) {
            for (const auto& dir : dirs)
                candidates.push_back(fs::path(dir) / name);
        }
        for (const auto& path : candidates) {
            if (auto text = read_file(path))
                return SourceFile{path.lexically_normal().string(), std::move(*text)};
        }
        return std::nullopt;
    };
}

} // namespace pm::rc

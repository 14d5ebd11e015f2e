#include "file_loader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace pm::rc {

namespace fs = std::filesystem;

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

enum class ReadOutcome { read, missing, failed };

std::string too_large(const std::string& path, const std::string& size) {
    return path + ": too large (" + size + " bytes; the limit is " +
           std::to_string(max_input_size) + ")";
}

std::string cannot_open(const std::string& path, int error) {
    return "cannot open " + path + ": " + std::strerror(error);
}

// Reads a regular file of at most max_input_size bytes. A name that leads nowhere (no such
// file, a folder on the way that is a file, or a folder itself) is missing, so that a search
// goes on; any other error is a failure. Either way `failure` says why.
ReadOutcome read_file(const std::string& path, std::string& text, FileIdentity& identity,
                      std::string& failure) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        failure = cannot_open(path, errno);
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::missing : ReadOutcome::failed;
    }
    struct stat info;
    if (::fstat(file.fd, &info) != 0) {
        failure = cannot_open(path, errno);
        return ReadOutcome::failed;
    }
    if (S_ISDIR(info.st_mode)) {
        failure = cannot_open(path, EISDIR);
        return ReadOutcome::missing;
    }
    if (!S_ISREG(info.st_mode)) {
        failure = "cannot open " + path + ": not a regular file";
        return ReadOutcome::failed;
    }
    identity = {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
    if (std::uintmax_t(info.st_size) > max_input_size) {
        failure = too_large(path, std::to_string(info.st_size));
        return ReadOutcome::failed;
    }
    // One byte more than the limit tells a file that grew past it since the fstat.
    text.resize(std::size_t(info.st_size) + 1);
    std::size_t length = 0;
    for (;;) {
        if (length == text.size()) {
            if (length > max_input_size) {
                failure = too_large(path, "more than " + std::to_string(max_input_size));
                return ReadOutcome::failed;
            }
            text.resize(std::min(2 * length, max_input_size + 1));
        }
        const ssize_t n = ::read(file.fd, text.data() + length, text.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = "cannot read " + path + ": " + std::strerror(errno);
            return ReadOutcome::failed;
        }
        if (n == 0)
            break;
        length += std::size_t(n);
    }
    text.resize(length);
    return ReadOutcome::read;
}

} // namespace

SourceLoader file_loader(std::vector<std::string> include_dirs) {
    return [dirs = std::move(include_dirs)](const std::string& name, bool angled,
                                            const std::string& from) -> LoadedSource {
        if (from.empty()) {
            LoadedSource script{SourceFile{name, {}, {}}, {}};
            if (read_file(name, script.file->text, script.file->identity, script.failure) ==
                ReadOutcome::read)
                return script;
            return {{}, std::move(script.failure)};
        }
        std::vector<fs::path> candidates;
        if (!angled)
            candidates.push_back(fs::path(from).parent_path() / name);
        for (const auto& dir : dirs)
            candidates.push_back(fs::path(dir) / name);
        for (const auto& candidate : candidates) {
            LoadedSource found{SourceFile{candidate.lexically_normal().string(), {}, {}}, {}};
            switch (read_file(found.file->path, found.file->text, found.file->identity,
                              found.failure)) {
            case ReadOutcome::read:
                return found;
            case ReadOutcome::missing:
                continue;
            case ReadOutcome::failed:
                return {{}, std::move(found.failure)};
            }
        }
        return {};
    };
}

} // namespace pm::rc

/*
 * Writes generated text to a named output in two steps. find_output() follows symbolic links to
 * the real target and records whether it exists and how it must be written; write_output() then
 * acts on that record. Both ways of writing go through write_to(), which streams into a descriptor
 * and closes it. System errors travel as errno values until cannot_write() turns them into a
 * message with the name the user gave.
 */
#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace pm::rc {

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows before it gives up.
constexpr int max_symbolic_links = 40;

std::string cannot_write(const std::string& name, int error) {
    return "pmrc: cannot write " + name + ": " + std::strerror(error);
}

// Owns the descriptor: the destructor closes it unless close() has done so before.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes it, for the error that only closing may tell; 0 or that error.
    int close() {
        const int result = ::close(m_fd);
        // Cleared even when closing failed, so the destructor does not close the same number
        // again.
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int m_fd;
};

// An output stream onto a descriptor, keeping the first write error.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd) : m_fd(fd) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    int error() const { return m_error; }

  protected:
    // Called when the buffer is full. It is emptied first, which makes room for c; an end-of-file
    // c asks only for the flush.
    int_type overflow(int_type c) override {
        if (!flush())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return flush() ? 0 : -1; }

  private:
    bool flush() {
        const char* p = pbase();
        // A short write continues with what is left, and an interrupted one is tried again. Once
        // m_error is set the loop is not entered, so the first error is the one kept.
        while (m_error == 0 && p < pptr()) {
            const ssize_t n = ::write(m_fd, p, std::size_t(pptr() - p));
            if (n < 0 && errno != EINTR)
                m_error = errno;
            else if (n > 0)
                p += n;
        }
        // Done after a failure as well: the unwritten bytes are dropped and the buffer has room
        // again.
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return m_error == 0;
    }

    int m_fd;
    int m_error = 0;
    char m_buffer[1 << 16];
};

// 0, or the error of writing or of closing.
int write_to(Descriptor& fd, const std::function<void(std::ostream&)>& write) {
    DescriptorBuffer buffer(fd.get());
    std::ostream out(&buffer);
    write(out);
    // Up to a buffer of text is still unwritten here, so the flush must come before the close and
    // before error() is read.
    out.flush();
    const int closed = fd.close();
    // A write error takes precedence, being the earlier cause.
    return buffer.error() ? buffer.error() : closed;
}

// A new file of a name of its own in the target's folder, where renaming it replaces the
// target in one step.
std::optional<std::string> create_beside(const std::string& target, int& fd, int& error) {
    const fs::path path(target);
    // For out/a.cpp and process 42 the first name tried is out/.a.cpp.pmrc42_0. Staying in the
    // same folder keeps the rename within one file system.
    const std::string stem = (path.parent_path() / ("." + path.filename().string())).string() +
                             ".pmrc" + std::to_string(::getpid()) + "_";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = stem + std::to_string(attempt);
        // O_EXCL refuses a name that exists, even as a symbolic link, so nobody else's file is
        // opened; the next number is tried instead.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return temp;
        if (errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
    }
    error = EEXIST;
    return std::nullopt;
}

} // namespace

// Links are followed one at a time with lstat, so that a later rename replaces the file at the end
// and not a link. A link to nothing is fine: the path it names is returned with `exists` false.
std::optional<OutputTarget> find_output(const std::string& name, std::string& failure) {
    OutputTarget target;
    target.path = name;
    for (int links = 0;; ++links) {
        struct stat info;
        if (::lstat(target.path.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return target;
            failure = cannot_write(name, errno);
            return std::nullopt;
        }
        if (S_ISLNK(info.st_mode)) {
            // Forty links are followed and the next one fails, which also ends a cycle.
            if (links == max_symbolic_links) {
                failure = cannot_write(name, ELOOP);
                return std::nullopt;
            }
            std::error_code ec;
            const fs::path link = fs::read_symlink(target.path, ec);
            if (ec) {
                failure = "pmrc: cannot write " + name + ": " + ec.message();
                return std::nullopt;
            }
            target.path = (fs::path(target.path).parent_path() / link).string();
            if (link.is_absolute())
                target.path = link.string();
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            failure = cannot_write(name, EISDIR);
            return std::nullopt;
        }
        target.exists = true;
        // Links and folders are dealt with above, so whatever is not a regular file here is
        // written in place.
        target.write_through = !S_ISREG(info.st_mode);
        target.identity = {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
        return target;
    }
}

bool write_output(const OutputTarget& target, const std::string& name,
                  const std::function<void(std::ostream&)>& write, std::string& failure) {
    if (target.write_through) {
        // Without O_CREAT, a device or FIFO that has vanished since find_output() is an error and
        // not a new regular file.
        Descriptor fd(::open(target.path.c_str(), O_WRONLY | O_CLOEXEC));
        if (fd.get() < 0) {
            failure = cannot_write(name, errno);
            return false;
        }
        if (const int error = write_to(fd, write)) {
            failure = cannot_write(name, error);
            return false;
        }
        return true;
    }
    int error = 0;
    int raw = -1;
    const auto temp = create_beside(target.path, raw, error);
    if (!temp) {
        failure = cannot_write(name, error);
        return false;
    }
    Descriptor fd(raw);
    struct stat info;
    // The new file takes over the permissions of the one it replaces; the mask drops the file
    // type, so 0100755 gives 0755. This must precede write_to(), which closes the descriptor.
    if (target.exists && ::stat(target.path.c_str(), &info) == 0)
        ::fchmod(fd.get(), info.st_mode & 07777);
    error = write_to(fd, write);
    // The rename happens only after writing and closing succeeded, so until then the target keeps
    // its old contents.
    if (error == 0 && ::rename(temp->c_str(), target.path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp->c_str());
        failure = cannot_write(name, error);
        return false;
    }
    return true;
}

} // namespace pm::rc

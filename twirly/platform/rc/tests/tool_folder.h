// A temporary folder to run the pmrc executable in, with its files, output and status.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Owns one folder from construction to destruction. Files go in with write, run starts pmrc there,
// and read and first_error_line look at what it left.
class ToolFolder {
  public:
    ToolFolder() {
        // Null outside a running test, so an object may be made only in a test body or a fixture.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "_" + test->name();
        // Names of parameterised tests contain slashes, as in Cases/BadInputs, which would
        // otherwise make nested folders.
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        m_dir = std::filesystem::temp_directory_path() /
                ("pmrc_test_" + std::to_string(getpid()) + "_" + name);
        // Clears what an earlier process with the same number may have left.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    ~ToolFolder() {
        // Errors are collected here and ignored, because an exception leaving a destructor ends
        // the program.
        std::error_code ec;
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        // A folder is visited before it is entered, so giving back its permissions here lets the
        // loop and remove_all go inside.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    // A copy would delete the same folder a second time.
    ToolFolder(const ToolFolder&) = delete;
    ToolFolder& operator=(const ToolFolder&) = delete;

    const std::filesystem::path& path() const { return m_dir; }

    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        // A missing file reads as an empty string, the same as an empty file.
        std::ifstream in(m_dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string first_error_line() const {
        const std::string errors = read("err.txt");
        // Without a line break find returns npos, and substr then yields the whole text.
        return errors.substr(0, errors.find('\n'));
    }

    // Runs `prefix pmrc args` in the folder with standard output in `output` and standard
    // error in err.txt; the exit status, or -1 when pmrc did not exit.
    int run(const std::string& args, const std::string& pmrc = PMRC_PATH,
            const std::string& prefix = "", const std::string& output = "out.txt") const {
        // The arguments are left unquoted so that the shell splits them; the paths are in single
        // quotes and may hold blanks but no single quote.
        const std::string command = "cd '" + m_dir.string() + "' && " + prefix + " '" + pmrc +
                                    "' " + args + " >'" + output + "' 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    std::filesystem::path m_dir;
};

#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// Runs the built programs as a user or another program would: input from a file, output to a
// pipe, a pipe closed at the far end, no descriptor at all or a full device; or in a dialogue
// through a pseudo-terminal or two pipes.
namespace program_runner {

// The line end of the programs under test: LF for this system's, CR LF for Windows programs
// run under Wine by the tests of a cross build.
#ifndef PROGRAM_LINE_END
#define PROGRAM_LINE_END "\n"
#endif
inline constexpr std::string_view line_end = PROGRAM_LINE_END;

// text with each line feed made the programs' line end: an expected dialogue, written once with
// line feeds, as the programs write it.
std::string with_line_ends(std::string_view text);

enum class Input { file, closed, write_only };
enum class Output { pipe, closed_pipe, closed, full_device };

struct Result {
    int status = -1; // the exit status, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

Result run(const std::vector<std::string>& argv, std::string_view input,
           Output output = Output::pipe, Input how_input = Input::file);

// A running program whose standard input and output are a pseudo-terminal (echo and line end
// translation as a terminal has them by default, or raw: each byte passed on as it comes, as a
// program that reads keys one by one sets its terminal) or two pipes; standard error is a pipe
// of its own.
class Dialogue {
  public:
    enum class Link { terminal, raw_terminal, pipes };

    Dialogue(const std::string& program, Link link);
    ~Dialogue();
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

    // Reads output until text has arrived after what earlier calls consumed; false if it has not
    // come within the timeout.
    bool expect(std::string_view text,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void send(std::string_view text);
    // Ends the program's input, waits for the program to end (killing it after ten seconds) and
    // collects the rest of its output.
    Result finish();

    const std::string& transcript() const { return m_transcript; }

  private:
    bool read_some(int timeout_ms);

    Link m_link;
    int m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_error = -1;
    std::string m_transcript;
    std::size_t m_consumed = 0;
};

} // namespace program_runner

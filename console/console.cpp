#include "console/console.h"

#include "console/block_writer.h"
#include "console/line_reader.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace console {

namespace {

constexpr std::size_t block_size = 64 * 1024;

char output_buffer[block_size];
BlockWriter output{STDOUT_FILENO, output_buffer};

// Standard input; it sends the held output on its way before each read, since the read may wait.
class StandardInput {
  public:
    std::size_t read(std::span<char> buffer) {
        output.flush();
        for (;;) {
            const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
            if (count >= 0) {
                return static_cast<std::size_t>(count);
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{STDIN_FILENO, POLLIN, 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                    continue;
                }
            }
            return 0;
        }
    }
};

StandardInput standard_input;
char input_buffer[block_size];
LineReader<StandardInput> input{standard_input, input_buffer};

// Always inlined: a call for each prompt and list line costs more than the four bytes it writes.
[[gnu::always_inline]] inline void write_entry_number(int number) {
    // Every prompt and list line starts with one of these, so they are made once: "%2d: ".
    static constexpr auto fields = [] {
        std::array<std::array<char, 4>, MAX_ENTRIES + 1> table{};
        for (int k = 1; k <= MAX_ENTRIES; ++k) {
            table[k] = {k < 10 ? ' ' : static_cast<char>('0' + k / 10),
                        static_cast<char>('0' + k % 10), ':', ' '};
        }
        return table;
    }();
    if (number >= 1 && number <= MAX_ENTRIES) {
        output.write(std::string_view(fields[number].data(), fields[number].size()));
        return;
    }
    output.write_decimal(number, 2);
    output.write(": ");
}

} // namespace

void start() {
    std::signal(SIGPIPE, SIG_IGN);
}

void write_line(std::string_view text) {
    output.write(text);
    output.write("\n");
}

bool read_entry(int number, char (&line)[LINE_SIZE]) {
    write_entry_number(number);
    return input.read_line(line);
}

void write_list_line(int number, const char (&entry)[LINE_SIZE]) {
    write_entry_number(number);
    output.write_line(entry);
}

void write_list_line(int number, int value) {
    write_entry_number(number);
    output.write_decimal(value, 0);
    output.write("\n");
}

void finish() {
    output.flush();
}

} // namespace console

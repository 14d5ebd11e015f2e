#include "console/console.h"

#include "console/block_writer.h"
#include "console/line_reader.h"

#include "console/platform.h"

#include <array>
#include <cassert>
#include <cstring>

namespace console {

namespace {

constexpr std::size_t block_size = 64 * 1024;

char output_buffer[block_size];
BlockWriter output{platform::standard_output, output_buffer};

// Standard input; it sends the held output on its way before each read, since the read may wait.
class StandardInput {
  public:
    std::size_t read(std::span<char> buffer) {
        output.flush();
        return platform::read(platform::standard_input, buffer);
    }
};

StandardInput standard_input;
// The lines take_plain_cycle hands out may be read LINE_SIZE bytes from their start; the bytes
// behind the reader's part of the buffer make that safe at its end.
char input_buffer[block_size + LINE_SIZE];
LineReader<StandardInput> input{standard_input, std::span<char>(input_buffer, block_size)};

// "%2d: " for 1 to MAX_ENTRIES, one after the other.
constexpr std::size_t field_size = 4;
constexpr auto all_prompts = [] {
    std::array<char, field_size * MAX_ENTRIES> text{};
    for (int k = 1; k <= MAX_ENTRIES; ++k) {
        char* const field = text.data() + field_size * (k - 1);
        field[0] = k < 10 ? ' ' : static_cast<char>('0' + k / 10);
        field[1] = static_cast<char>('0' + k % 10);
        field[2] = ':';
        field[3] = ' ';
    }
    return text;
}();

// Always inlined: a call for each prompt and list line costs more than the four bytes it writes.
[[gnu::always_inline]] inline void write_entry_number(int number) {
    if (number >= 1 && number <= MAX_ENTRIES) {
        output.write(std::string_view(all_prompts.data() + field_size * (number - 1), field_size));
        return;
    }
    output.write_decimal(number, 2);
    output.write(": ");
}

} // namespace

void start() {
    platform::keep_running_on_closed_pipes();
}

void write_line(std::string_view text) {
    // A line feed is the line end itself, except on Windows.
    if constexpr (line_end == "\n") {
        output.write(text);
        output.write(line_end);
        return;
    }
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
        output.write(text.substr(0, end));
        output.write(line_end);
        text.remove_prefix(end + 1);
    }
    output.write(text);
    output.write(line_end);
}

bool read_entry(int number, char (&line)[LINE_SIZE]) {
    write_entry_number(number);
    return input.read_line(line);
}

int take_plain_cycle(std::span<PlainLine, MAX_ENTRIES> entries) {
    const int count = input.take_plain_lines(entries);
    if (count >= 0) {
        // All the prompts are copied, with one copy of fixed size, and as many of them kept as
        // were answered: a copy of the prompts' own size costs more.
        const int prompts = count < MAX_ENTRIES ? count + 1 : MAX_ENTRIES;
        char* const out = output.room(all_prompts.size());
        assert(out != nullptr && "the output buffer holds every prompt");
        std::memcpy(out, all_prompts.data(), all_prompts.size());
        output.commit(out + field_size * static_cast<std::size_t>(prompts));
    }
    return count;
}

// The whole list of a cycle is put in place at once, each line with copies of fixed size; the
// bytes a copy takes beyond its line are overwritten by the next or lie past the end. A text
// shorter than the first copy, as most of a list of short entries are, needs no second one.
void write_list(std::span<const PlainLine> entries) {
    constexpr std::size_t first_copy = 16;
    constexpr std::size_t line_room = field_size + LINE_SIZE + line_end.size() - 1;
    assert(entries.size() <= MAX_ENTRIES && "a list has at most one line per entry");
    char* out = output.room(entries.size() * line_room);
    assert(out != nullptr && "the output buffer holds a whole list");
    for (std::size_t k = 0; k < entries.size(); ++k) {
        std::memcpy(out, all_prompts.data() + field_size * k, field_size);
        std::memcpy(out + field_size, entries[k].text, first_copy);
        if (entries[k].length >= first_copy) {
            std::memcpy(out + field_size + first_copy, entries[k].text + first_copy,
                        LINE_SIZE - first_copy);
        }
        std::memcpy(out + field_size + entries[k].length, line_end.data(), line_end.size());
        out += field_size + entries[k].length + line_end.size();
    }
    output.commit(out);
}

void write_list(std::span<const std::int16_t> values) {
    constexpr std::size_t line_room = field_size + number_line_size;
    assert(values.size() <= MAX_ENTRIES && "a list has at most one line per entry");
    char* out = output.room(values.size() * line_room);
    assert(out != nullptr && "the output buffer holds a whole list");
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::memcpy(out, all_prompts.data() + field_size * k, field_size);
        char line[number_line_size];
        const std::size_t size = number_line(values[k], line);
        std::memcpy(out + field_size, line, number_line_size);
        out += field_size + size;
    }
    output.commit(out);
}

void finish() {
    output.flush();
}

} // namespace console

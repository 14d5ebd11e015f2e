// Feeds the line reader arbitrary bytes in chunks of varying size, through buffers of varying
// capacity, and compares every line with a plain whole-input reading of the same rules; between
// the lines it sometimes tries to take a whole cycle where it stands, which must give the same
// lines or nothing.

#include "console/line_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

class ChunkedSource {
  public:
    ChunkedSource(std::string_view data, std::uint32_t seed) : m_data(data), m_state(seed | 1u) {}

    std::size_t read(std::span<char> buffer) {
        m_state = m_state * 1664525u + 1013904223u;
        std::size_t size = (m_state >> 16) % buffer.size() + 1;
        size = std::min(size, m_data.size());
        std::memcpy(buffer.data(), m_data.data(), size);
        m_data.remove_prefix(size);
        return size;
    }

  private:
    std::string_view m_data;
    std::uint32_t m_state;
};

// The lines of the whole input at once: everything from the first Ctrl-Z on is cut off, every
// carriage return and line feed pair becomes a line feed, the text is split at the line feeds
// (a last piece without one is a line when it is not empty), and each line keeps 79 bytes.
std::vector<std::string> reference_lines(std::string_view input) {
    input = input.substr(0, input.find('\x1a'));
    std::string text;
    for (std::size_t k = 0; k < input.size(); ++k) {
        if (!(input[k] == '\r' && k + 1 < input.size() && input[k + 1] == '\n')) {
            text += input[k];
        }
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    for (auto& line : lines) {
        line.resize(std::min<std::size_t>(line.size(), LINE_SIZE - 1));
    }
    return lines;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t capacity = data[0] % 32 + 1;
    const std::uint32_t seed = data[1];
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

    ChunkedSource source(input, seed);
    std::vector<char> buffer(capacity);
    console::LineReader<ChunkedSource> reader(source, buffer);

    const std::vector<std::string> expected = reference_lines(input);
    char line[LINE_SIZE];
    console::PlainLine taken[MAX_ENTRIES];
    std::uint32_t choice = seed;
    for (std::size_t next = 0; next < expected.size();) {
        choice = choice * 1664525u + 1013904223u;
        const std::size_t slots = (choice >> 16) % MAX_ENTRIES + 1;
        const int count =
            (choice >> 8) % 2 == 0 ? reader.take_plain_lines(std::span(taken, slots)) : -1;
        if (count >= 0) {
            for (int k = 0; k < count; ++k, ++next) {
                check(next < expected.size());
                check(std::string_view(taken[k].text, taken[k].length) == expected[next]);
            }
            if (static_cast<std::size_t>(count) < slots) {
                check(next < expected.size() && expected[next].empty());
                ++next;
            }
            continue;
        }
        const std::string& want = expected[next++];
        std::memset(line, 0x55, sizeof line);
        check(reader.read_line(line));
        check(std::memcmp(line, want.data(), want.size()) == 0);
        check(line[want.size()] == '\0');
    }
    check(!reader.read_line(line));
    check(line[0] == '\0');
    check(!reader.read_line(line));
    check(reader.at_end());
    return 0;
}

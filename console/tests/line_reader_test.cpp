#include "console/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;

namespace {

// Hands out its text in chunks of at most chunk bytes, as a pipe may.
class TextSource {
  public:
    TextSource(std::string_view text, std::size_t chunk) : m_text(text), m_chunk(chunk) {}

    // Returns 0 once the text is used up, which stands for the end of input. That call is counted
    // too, so a test can tell whether the reader asked again after the end.
    std::size_t read(std::span<char> buffer) {
        ++m_reads;
        // The smallest limit wins: with 3 bytes left, a buffer of 80 and a chunk of 2, this call
        // gives 2 bytes and the next one 1.
        const std::size_t size = std::min({m_text.size(), buffer.size(), m_chunk});
        std::memcpy(buffer.data(), m_text.data(), size);
        m_text.remove_prefix(size);
        return size;
    }

    int reads() const { return m_reads; }

  private:
    std::string_view m_text;
    std::size_t m_chunk;
    int m_reads = 0;
};

// The bytes read_line stored in line, which was filled with 'F' before: a zero byte inside a line
// is stored too, so the length is where the reader put its zero, the last zero before the filler.
std::string stored_text(const char (&line)[LINE_SIZE]) {
    std::size_t length = LINE_SIZE - 1;
    while (length > 0 && line[length] != '\0') {
        --length;
    }
    return std::string(line, length);
}

// Returns the stored bytes of each line, up to the terminating zero that follows the stored length.
std::vector<std::string> read_all(std::string_view input, std::size_t chunk, std::size_t capacity) {
    TextSource source(input, chunk);
    std::vector<char> buffer(capacity);
    console::LineReader<TextSource> reader(source, buffer);
    std::vector<std::string> lines;
    char line[LINE_SIZE];
    std::memset(line, 'F', sizeof line);
    while (reader.read_line(line)) {
        lines.push_back(stored_text(line));
        std::memset(line, 'F', sizeof line);
    }
    EXPECT_EQ(line[0], '\0') << "a read that delivers no line leaves it empty";
    return lines;
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct LineCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

const std::string x79(79, 'x');
const std::string y79(79, 'y');
const std::string x50(50, 'x');
const std::string x61(61, 'x');

// Literals are split after \x1a because a hexadecimal escape swallows each hex digit that follows,
// such as the c of cd. Cases with zero bytes need the s suffix, or the string would end at the
// first zero.
const LineCase line_cases[] = {
    {"line_feed_ends_a_line", "ab\ncd\n", {"ab", "cd"}},
    {"empty_lines", "\n\na\n", {"", "", "a"}},
    {"carriage_return_before_line_feed_dropped", "ab\r\ncd\r\n", {"ab", "cd"}},
    {"carriage_return_elsewhere_kept", "a\rb\n\r\r\n\r", {"a\rb", "\r", "\r"}},
    {"only_the_last_of_two_returns_dropped", "a\r\r\n", {"a\r"}},
    {"ctrl_z_ends_input_for_good",
     "ab\x1a"
     "cd\nef\n",
     {"ab"}},
    {"ctrl_z_at_line_start_gives_no_line",
     "ab\n\x1a"
     "cd\n",
     {"ab"}},
    {"carriage_return_before_ctrl_z_kept", "ab\r\x1a\n", {"ab\r"}},
    {"last_line_without_line_feed", "ab\ncd", {"ab", "cd"}},
    {"empty_input_gives_no_line", "", {}},
    {"zero_bytes_stored", "a\0b\n\0c\n"s, {"a\0b"s, "\0c"s}},
    {"other_control_bytes_stored", "\t\x01\x19\x1b\x7f\xff\n", {"\t\x01\x19\x1b\x7f\xff"}},
    {"seventy_nine_bytes_kept_whole", x79 + "\n" + y79, {x79, y79}},
    {"long_line_keeps_first_79", x79 + "zzzz\nnext\n", {x79, "next"}},
    {"return_after_79_bytes_dropped", x79 + "\r\nnext\n", {x79, "next"}},
    {"return_as_80th_byte_before_more_dropped", x79 + "\rz\nnext\n", {x79, "next"}},
    {"ctrl_z_in_dropped_part_ends_input", x79 + "zz\x1azz\nnext\n", {x79}},
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineRules : public testing::TestWithParam<LineCase> {};

TEST_P(LineRules, SameLinesWhateverTheChunkAndBufferSize) {
    const LineCase& c = GetParam();
    // Chunks of 1 deliver a carriage return and its line feed in separate reads, 79 puts a break
    // right at the length limit, and 4096 exceeds the length of each input.
    for (std::size_t chunk : {1, 2, 3, 79, 81, 4096}) {
        for (std::size_t capacity : {1, 2, 5, 80, 65536}) {
            EXPECT_EQ(read_all(c.input, chunk, capacity), c.lines)
                << "chunk " << chunk << ", buffer " << capacity;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineRules, testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole cycles taken where they stand. The input is at hand after a first line read with
// read_line; then take_plain_lines has three slots. Expected: what it returns, the lines it
// took, and what read_line reads after it, which for a cycle that is not plain is all of it, as
// if nothing had been tried.
struct PlainCase {
    const char* name;
    std::string input;
    int taken;
    std::vector<std::string> lines;
    std::vector<std::string> then;
};

const PlainCase plain_cases[] = {
    {"up_to_an_empty_line", "ab\ncd\n\nnext\n", 2, {"ab", "cd"}, {"next"}},
    {"as_many_as_there_are_slots", "a\nb\nc\nd\n", 3, {"a", "b", "c"}, {"d"}},
    {"empty_first_line", "\nnext\n", 0, {}, {"next"}},
    {"seventy_nine_bytes", x79 + "\n\n", 1, {x79}, {}},
    {"lines_across_marked_blocks", x50 + "\n" + y79 + "\n\nnext\n", 2, {x50, y79}, {"next"}},
    {"other_byte_after_the_cycle", "a\nb\n\nc\r\n", 2, {"a", "b"}, {"c"}},
    {"carriage_return_then_more_blocks",
     "a\r\n" + x79 + "\n" + y79 + "\n\n",
     -1,
     {},
     {"a", x79, y79, ""}},
    // The first line feed after the return lies in the next block of 64 bytes.
    {"carriage_return_before_a_block_end", "a\r\n" + x61 + "\n\n", -1, {}, {"a", x61, ""}},
    {"other_byte_in_a_later_block", "a\n\n" + x79 + "\r\n", 1, {"a"}, {x79}},
    {"bytes_above_ctrl_z", "\x1b\t\x7f\xff x\n\n", -1, {}, {"\x1b\t\x7f\xff x", ""}},
    {"eighty_bytes", "a\n" + x79 + "z\n\n", -1, {}, {"a", x79, ""}},
    {"carriage_return", "a\r\nb\n\n", -1, {}, {"a", "b", ""}},
    {"zero_byte", "a\nb\0c\n\n"s, -1, {}, {"a", "b\0c"s, ""}},
    {"ctrl_z", "a\nb\x1a\n\n", -1, {}, {"a", "b"}},
    {"cycle_not_yet_ended", "a\nb\n", -1, {}, {"a", "b"}},
    {"last_line_without_line_feed", "a\nb", -1, {}, {"a", "b"}},
    {"nothing_at_hand", "", -1, {}, {}},
};

void PrintTo(const PlainCase& c, std::ostream* os) {
    *os << c.name;
}

class PlainLines : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainLines, TakesAWholePlainCycleOrNothing) {
    const PlainCase& c = GetParam();
    const std::string input = "first\n" + c.input;
    TextSource source(input, 4096);
    std::vector<char> buffer(4096);
    console::LineReader<TextSource> reader(source, buffer);
    console::PlainLine lines[3];
    EXPECT_EQ(reader.take_plain_lines(lines), -1) << "nothing is at hand before the first read";
    char line[LINE_SIZE];
    ASSERT_TRUE(reader.read_line(line));
    const int taken = reader.take_plain_lines(lines);
    EXPECT_EQ(taken, c.taken);
    std::vector<std::string> texts;
    for (int k = 0; k < taken; ++k) {
        texts.emplace_back(lines[k].text, lines[k].length);
    }
    EXPECT_EQ(texts, c.lines);
    // The rest of the input is at hand: reading it asks the source only for its end.
    const int reads = source.reads();
    std::vector<std::string> then;
    for (std::memset(line, 'F', sizeof line); reader.read_line(line);
         std::memset(line, 'F', sizeof line)) {
        then.push_back(stored_text(line));
    }
    EXPECT_EQ(then, c.then);
    EXPECT_EQ(reads, 1) << "taking lines never reads";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainLines, testing::ValuesIn(plain_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Produces one very long line without holding it anywhere.
class LongLineSource {
  public:
    explicit LongLineSource(std::size_t length, char end) : m_left(length), m_end(end) {}

    std::size_t read(std::span<char> buffer) {
        if (m_left == 0) {
            if (m_tail_sent) {
                return 0;
            }
            m_tail_sent = true;
            // After a line feed, "after" must come through as the next line; after Ctrl-Z the same
            // text must stay unseen.
            std::string_view tail = m_end == '\n' ? "\nafter\n"
                                                  : "\x1a"
                                                    "after\n";
            // The tail is copied in one piece, so the buffer passed in needs room for its 7 bytes.
            std::memcpy(buffer.data(), tail.data(), tail.size());
            return tail.size();
        }
        const std::size_t size = std::min(m_left, buffer.size());
        // Each piece repeats one letter from a to z, so it can't contain a line end or Ctrl-Z by
        // chance. For 64 MiB the first remainder is 4, which gives 'e'.
        std::memset(buffer.data(), 'a' + static_cast<char>(m_left % 26), size);
        m_left -= size;
        return size;
    }

  private:
    std::size_t m_left;
    char m_end;
    bool m_tail_sent = false;
};

TEST(LongLine, SixtyFourMebibytesKeepTheFirst79AndTheNextLineFollows) {
    LongLineSource source(64u << 20, '\n');
    char buffer[4096];
    console::LineReader<LongLineSource> reader(source, buffer);
    char line[LINE_SIZE];
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(std::strlen(line), 79u);
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_STREQ(line, "after");
    EXPECT_FALSE(reader.read_line(line));
}

TEST(LongLine, CtrlZFarIntoTheDroppedPartEndsTheInput) {
    LongLineSource source(8u << 20, '\x1a');
    char buffer[4096];
    console::LineReader<LongLineSource> reader(source, buffer);
    char line[LINE_SIZE];
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(std::strlen(line), 79u);
    EXPECT_FALSE(reader.read_line(line));
    EXPECT_TRUE(reader.at_end());
}

TEST(EndOfInput, NoFurtherReadsAfterCtrlZOrEnd) {
    for (std::string_view input : {"a\x1a"
                                   "b\n",
                                   "a\n"}) {
        TextSource source(input, 1);
        char buffer[1];
        console::LineReader<TextSource> reader(source, buffer);
        char line[LINE_SIZE];
        EXPECT_TRUE(reader.read_line(line));
        EXPECT_FALSE(reader.read_line(line));
        // Taken after the first failed read, because finding the real end of "a\n" costs one read
        // that returns 0. From here on the reader must answer without asking the source.
        const int reads = source.reads();
        EXPECT_FALSE(reader.read_line(line));
        EXPECT_FALSE(reader.read_line(line));
        EXPECT_EQ(source.reads(), reads);
    }
}

// A terminal hands out one line per read; the reader must not ask for more before it needs it,
// or a dialogue would wait for the next line before it has answered the current one.
TEST(Reads, NoReadWhileALineIsAtHand) {
    // A chunk of 4 is exactly one line with its line feed, so a reader that fetched ahead would
    // show 2 reads after the first line.
    TextSource source("one\ntwo\n", 4);
    char buffer[64];
    console::LineReader<TextSource> reader(source, buffer);
    char line[LINE_SIZE];
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(source.reads(), 1);
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(source.reads(), 2);
}

} // namespace

#include "console/block_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs the writer on one end of a pipe and returns what came out of the other.
class PipeWriter : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(pipe(m_fds), 0); }
    void TearDown() override {
        close(m_fds[0]);
        close(m_fds[1]);
    }

    std::string drain() {
        close(m_fds[1]);
        m_fds[1] = -1;
        std::string out;
        char chunk[4096];
        for (ssize_t n; (n = read(m_fds[0], chunk, sizeof chunk)) > 0;) {
            out.append(chunk, static_cast<std::size_t>(n));
        }
        return out;
    }

    int m_fds[2] = {-1, -1};
};

TEST_F(PipeWriter, DecimalFieldsAsTheDialoguesWriteThem) {
    char buffer[256];
    console::BlockWriter writer(m_fds[1], buffer);
    const struct {
        int value;
        int width;
    } cases[] = {{1, 2},  {9, 2},   {10, 2},    {25, 2},    {0, 0},
                 {-5, 2}, {123, 2}, {32767, 0}, {-32768, 0}};
    for (const auto& c : cases) {
        writer.write_decimal(c.value, c.width);
        writer.write("|");
    }
    writer.flush();
    EXPECT_EQ(drain(), " 1| 9|10|25|0|-5|123|32767|-32768|");
}

// Every value a number line can hold, at every place in buffers of several sizes, the last one
// too small for the word the line is built in. The lines go to a file: they would fill a pipe.
TEST(NumberLines, AsDecimalFieldsWriteThem) {
    std::FILE* const file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string expected;
    for (std::size_t size : {std::size_t{4096}, std::size_t{13}, std::size_t{5}}) {
        std::vector<char> buffer(size);
        console::BlockWriter writer(fileno(file), buffer);
        for (int value = -32768; value <= 32767; ++value) {
            writer.write_number_line(static_cast<std::int16_t>(value));
            expected += std::to_string(value) + "\n";
        }
        writer.flush();
    }
    std::string out(expected.size() + 1, '\0');
    std::rewind(file);
    out.resize(std::fread(out.data(), 1, out.size(), file));
    std::fclose(file);
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected);
}

TEST_F(PipeWriter, HoldsOutputUntilFullOrFlushed) {
    char buffer[8];
    console::BlockWriter writer(m_fds[1], buffer);
    writer.write("abc");
    writer.write("defgh");
    writer.write("ij");
    writer.write("a text longer than the buffer");
    writer.write("z");
    writer.flush();
    EXPECT_EQ(drain(), "abcdefghija text longer than the bufferz");
}

// A line is copied whole from its slot, so whatever the slot holds behind the terminator must not
// reach the output, at the end of the buffer as anywhere else, and a buffer too small for a whole
// slot must still write the text exactly.
TEST_F(PipeWriter, LinesFromSlotsCarryOnlyTheirText) {
    const std::string texts[] = {"", "7", "exactly8", std::string(15, 'x'), std::string(79, 'y')};
    std::string expected;
    for (std::size_t size : {std::size_t{256}, std::size_t{LINE_SIZE + 3}, std::size_t{8}}) {
        std::vector<char> buffer(size);
        console::BlockWriter writer(m_fds[1], buffer);
        for (int round = 0; round < 3; ++round) {
            for (const auto& text : texts) {
                char slot[LINE_SIZE];
                std::fill(std::begin(slot), std::end(slot), '#');
                std::copy(text.begin(), text.end(), slot);
                slot[text.size()] = '\0';
                writer.write("<");
                writer.write_line(slot);
                expected += "<" + text + "\n";
            }
        }
        writer.flush();
    }
    EXPECT_EQ(drain(), expected);
}

TEST(FailedWrites, AreDroppedWithoutComplaint) {
    char buffer[4];
    console::BlockWriter writer(-1, buffer);
    writer.write("more than four");
    writer.write_decimal(7, 2);
    writer.flush();
    writer.flush();
}

} // namespace

#include "console/block_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

int make_pipe(int (&fds)[2]) {
#ifdef _WIN32
    return _pipe(fds, 1 << 16, _O_BINARY);
#else
    return pipe(fds);
#endif
}

const std::string line_end(console::line_end);

// Runs the writer on one end of a pipe and returns what came out of the other.
class PipeWriter : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(make_pipe(m_fds), 0); }
    void TearDown() override {
        for (int fd : m_fds) {
            if (fd >= 0) {
                close(fd);
            }
        }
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

// Every value a number line can hold.
TEST(NumberLines, AsDecimalFieldsWriteThem) {
    for (int value = -32768; value <= 32767; ++value) {
        char bytes[console::number_line_size];
        const std::size_t size = console::number_line(static_cast<std::int16_t>(value), bytes);
        ASSERT_EQ(std::string(bytes, size), std::to_string(value) + line_end);
    }
}

// Room at the end of the held output: what is put there and committed goes out after what was
// held, and a request for more than is left writes the held output first.
TEST_F(PipeWriter, RoomBehindTheHeldOutput) {
    char buffer[16];
    console::BlockWriter writer(m_fds[1], buffer);
    writer.write("abcdefghij");
    char* out = writer.room(4);
    ASSERT_NE(out, nullptr);
    std::memcpy(out, "1234", 4);
    writer.commit(out + 2);
    out = writer.room(8);
    ASSERT_NE(out, nullptr);
    std::memcpy(out, "XYZ", 3);
    writer.commit(out + 3);
    EXPECT_EQ(writer.room(17), nullptr);
    writer.flush();
    EXPECT_EQ(drain(), "abcdefghij12XYZ");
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
                expected += "<" + text + line_end;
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

#include "numsort/decimal_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Conversion {
    std::string text;
    int value;
};

const Conversion conversions[] = {
    {"42", 42},
    {"  -17abc", -17},
    {"\t12", 12},
    {"\v12", 0},
    {"\f12", 0},
    {"\r12", 0},
    {"+5", 5},
    {"- 5", 0},
    {"--5", 0},
    {"+-5", 0},
    {"abc", 0},
    {"12 34", 12},
    {"3.9", 3},
    {"1e3", 1},
    {"0x1f", 0},
    {"007", 7},
    {"-0", 0},
    {"   ", 0},
    {"", 0},
    {"-", 0},
    {"32767", 32767},
    {"32768", -32768},
    {"-32768", -32768},
    {"-32769", 32767},
    {"40000", -25536},
    {"65535", -1},
    {"65536", 0},
    {"-40000", 25536},
    {"100000", -31072},
    {" \t +9", 9},
    {"9\x80", 9},
    {"\x80"
     "9",
     0},
    // 79 digits: far past any integer type, still the value modulo 65536
    {"7" + std::string(78, '3'), 21845},
    {"  -" + std::string(76, '9'), 1},
    {"1" + std::string(78, '0'), 0},
};

// The text as the dialogue hands it over: in a line buffer, after whatever an earlier, longer
// line left there, which must not count.
std::int16_t value_in_line(const std::string& text) {
    char line[LINE_SIZE];
    std::memset(line, '9', sizeof line);
    std::memcpy(line, text.c_str(), text.size() + 1);
    return decimalValue(line);
}

TEST(DecimalValue, Table) {
    for (const auto& c : conversions) {
        EXPECT_EQ(value_in_line(c.text), c.value) << '"' << c.text << '"';
    }
}

// Every length of number at every place in the line, across the eight-byte steps of the reading.
TEST(DecimalValue, EveryLengthAtEveryPlace) {
    for (std::size_t lead = 0; lead + 1 < LINE_SIZE; ++lead) {
        for (std::size_t length = 1; lead + length < LINE_SIZE; ++length) {
            std::string text(lead, ' ');
            long long expected = 0;
            for (std::size_t d = 0; d < length; ++d) {
                const char digit = static_cast<char>('1' + (lead + d) % 9);
                text += digit;
                expected = (expected * 10 + (digit - '0')) % 65536;
            }
            const int value = static_cast<int>(expected >= 32768 ? expected - 65536 : expected);
            ASSERT_EQ(value_in_line(text), value) << '"' << text << '"';
        }
    }
}

} // namespace

#include "numsort/decimal_value.h"

#include <gtest/gtest.h>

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

TEST(DecimalValue, Table) {
    for (const auto& c : conversions) {
        EXPECT_EQ(decimalValue(c.text.c_str()), c.value) << '"' << c.text << '"';
    }
}

} // namespace

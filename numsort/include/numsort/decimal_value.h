#pragma once

#include <cstdint>

// The number an entry stands for: leading blanks (space and tab only) skipped, one optional sign,
// then decimal digits up to the first other character; the value modulo 65536 read as a signed
// 16-bit number. Text without digits is 0.
std::int16_t decimalValue(const char* text);

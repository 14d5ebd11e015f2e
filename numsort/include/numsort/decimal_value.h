#pragma once

#include "console/limits.h"

#include <cstdint>

// The number an entry stands for: leading blanks (space and tab only) skipped, one optional sign,
// then decimal digits up to the first other character; the value modulo 65536 read as a signed
// 16-bit number. Text without digits is 0.
// The text is the zero-terminated line of an input buffer of LINE_SIZE bytes.
std::int16_t decimalValue(const char (&text)[LINE_SIZE]);
// The same for an entry where it stands: text is followed by a byte that is not a digit, and
// LINE_SIZE bytes from text on may be read.
std::int16_t decimal_value_at(const char* text);

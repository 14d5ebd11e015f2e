// Compares decimalValue with a reading that reduces modulo 65536 after every digit, and, for
// numbers short enough, with strtoll.

#include "numsort/decimal_value.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::int16_t reference_value(const std::string& text) {
    std::size_t k = 0;
    while (text[k] == ' ' || text[k] == '\t') {
        ++k;
    }
    const bool negative = text[k] == '-';
    if (text[k] == '-' || text[k] == '+') {
        ++k;
    }
    long long value = 0;
    for (; text[k] >= '0' && text[k] <= '9'; ++k) {
        value = (value * 10 + (text[k] - '0')) % 65536;
    }
    if (negative) {
        value = (65536 - value) % 65536;
    }
    return static_cast<std::int16_t>(value >= 32768 ? value - 65536 : value);
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The line as the reader leaves it: at most LINE_SIZE - 1 bytes, a zero byte, and behind it
    // whatever the rest of the input holds.
    char line[LINE_SIZE] = {};
    std::memcpy(line, data, std::min(size, sizeof line));
    line[std::min(size, sizeof line - 1)] = '\0';
    std::string text(line);
    const std::int16_t value = decimalValue(line);
    check(value == reference_value(text));

    // strtoll skips more kinds of white space and reads a sign followed by blanks differently
    // only when no digit follows; short plain numbers must agree with it.
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos ||
        std::string(" \n\v\f\r").find(text[start]) != std::string::npos) {
        return 0;
    }
    const std::size_t number_end =
        text.find_first_not_of("0123456789", start + (text[start] == '-' || text[start] == '+'));
    if ((number_end == std::string::npos ? text.size() : number_end) - start > 18) {
        return 0;
    }
    errno = 0;
    const long long peer = std::strtoll(text.c_str(), nullptr, 10);
    check(errno == 0);
    const long long reduced = ((peer % 65536) + 65536) % 65536;
    check(value == static_cast<std::int16_t>(reduced >= 32768 ? reduced - 65536 : reduced));
    return 0;
}

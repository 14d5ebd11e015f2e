/*
 * Converts between decimal text and the 16 bits of a number, signed or unsigned.
 */
#include "pmwin/dialog_number.h"

namespace pm::win {

std::optional<SHORT> read_dialog_number(std::string_view text, bool is_signed) {
    const bool negative = is_signed && !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    const long limit = !is_signed ? 65535 : negative ? 32768 : 32767;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // The limit test after each digit keeps value at most 655359 here, however long the text.
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    // Unsigned 65535 comes back as the SHORT -1, the same bits.
    return static_cast<SHORT>(static_cast<USHORT>(negative ? -value : value));
}

std::string format_dialog_number(USHORT value, bool is_signed) {
    return is_signed ? std::to_string(static_cast<SHORT>(value)) : std::to_string(value);
}

} // namespace pm::win

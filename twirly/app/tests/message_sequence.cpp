/*
 * Checks recorded window messages against a list of expected rows and, when they differ, describes
 * the first difference in readable form. The record is first reduced to the windows the caller
 * names and the messages it selects, and each message left is turned into a row, so that one
 * comparison and one description serve both sides. Both lists are then walked together in order,
 * with optional rows skipped where they do not fit. Nothing is kept between calls.
 */
#include "message_sequence.h"

#include <cstdio>
#include <sstream>

namespace twirly_test {

namespace {

std::string message_name(USHORT msg) {
    static const struct {
        USHORT msg;
        const char* name;
    } names[] = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SHOW, "WM_SHOW"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_INITDLG, "WM_INITDLG"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_BUTTON1DOWN, "WM_BUTTON1DOWN"},
        {WM_BUTTON1UP, "WM_BUTTON1UP"},
        {WM_CHAR, "WM_CHAR"},
        {MM_SETITEMATTR, "MM_SETITEMATTR"},
        {MM_QUERYITEMATTR, "MM_QUERYITEMATTR"},
    };
    for (const auto& n : names)
        if (n.msg == msg)
            return n.name;
    // A message missing from the table is still reported, as four hexadecimal digits, so the table
    // affects only how readable a failure is and never whether rows match.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", msg);
    return hex;
}

// A parameter as a number, and as the window it names when it names one of the sequence's
// (the other window of WM_SETFOCUS, say).
std::string parameter(std::uintptr_t value, const WindowNames& names) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    // Values up to 0xFFFF are not looked up, so a command id such as 25 is printed as 0x19 and
    // never taken for a window.
    const std::string window = value > 0xFFFF ? names(static_cast<HWND>(value)) : "";
    return window.empty() ? text : std::string(text) + " (" + window + ")";
}

std::string describe(const MessageRow& row, const WindowNames& names) {
    std::string text = row.window + " " + message_name(row.msg);
    if (row.flags & (sent | posted))
        text += (row.flags & posted) ? " posted" : " sent";
    if (row.flags & check_mp1)
        text += " mp1=" + parameter(row.mp1, names);
    if (row.flags & check_mp2)
        text += " mp2=" + parameter(row.mp2, names);
    if (row.flags & optional)
        text += " (optional)";
    return text;
}

// Both check flags are set so that describe prints both parameters of a received message. They do
// not make the comparison stricter, as matches reads the check flags of the expected row alone.
MessageRow as_row(const Received& r, const std::string& window) {
    return MessageRow{window, r.msg, (r.posted ? posted : sent) | check_mp1 | check_mp2, r.mp1,
                      r.mp2};
}

bool matches(const MessageRow& want, const MessageRow& got) {
    if (want.window != got.window || want.msg != got.msg)
        return false;
    // An expected row with neither flag accepts both ways of delivery. Otherwise the posted bits
    // must agree: a row marked sent has 0 there and a posted message has 2, so they differ.
    if ((want.flags & (sent | posted)) && (want.flags & posted) != (got.flags & posted))
        return false;
    if ((want.flags & check_mp1) && want.mp1 != got.mp1)
        return false;
    return !(want.flags & check_mp2) || want.mp2 == got.mp2;
}

} // namespace

::testing::AssertionResult ok_sequence(const std::vector<Received>& received,
                                       const std::vector<MessageRow>& expected,
                                       const WindowNames& names, const Selection& keep) {
    std::vector<MessageRow> actual;
    for (const Received& r : received) {
        const std::string window = names(r.hwnd);
        if (!window.empty() && (!keep || keep(window, r.msg)))
            actual.push_back(as_row(r, window));
    }

    std::size_t row = 0, got = 0;
    std::string fault;
    // Each pass moves on by a row or sets `fault`, so the loop ends. A message goes to the first
    // row it fits and is not given back, even when that row is optional and a later required row
    // would fit it too.
    while (fault.empty() && row < expected.size()) {
        if (got < actual.size() && matches(expected[row], actual[got])) {
            ++row;
            ++got;
        } else if (expected[row].flags & optional) {
            // Only the row advances; the same message is tried against the next one.
            ++row;
        } else {
            fault = "row " + std::to_string(row) + ": expected " + describe(expected[row], names) +
                    (got < actual.size() ? ", received " + describe(actual[got], names)
                                         : ", received nothing more");
        }
    }
    // Reached with all rows used up, so a message still left over is one too many.
    if (fault.empty() && got < actual.size())
        fault = "received " + describe(actual[got], names) + " after the last row";
    if (fault.empty())
        return ::testing::AssertionSuccess();

    std::ostringstream out;
    out << fault << "\nthe sequence received:";
    // The mark stands at the message where the comparison stopped. If the messages ran out first,
    // `got` equals the size and no line is marked.
    for (std::size_t i = 0; i < actual.size(); ++i)
        out << "\n  " << (i == got ? "> " : "  ") << describe(actual[i], names);
    return ::testing::AssertionFailure() << out.str();
}

} // namespace twirly_test

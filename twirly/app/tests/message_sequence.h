// Message sequences in the manner of Wine's ok_sequence: the messages window procedures are
// expected to receive, one row each, compared in order with what they did receive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pmwin.h"
#include "session.h"

namespace twirly_test {

// What a row compares besides the window and the message; a row may also be left out.
enum RowFlags : unsigned {
    sent = 1,      // sent directly to the procedure (WinSendMsg)
    posted = 2,    // taken from the queue (WinPostMsg, input, paint)
    check_mp1 = 4, // the first parameter is compared
    check_mp2 = 8, // the second parameter is compared
    optional = 16, // the message may be missing
};

struct MessageRow {
    std::string window; // the name the test gives the window
    USHORT msg;
    unsigned flags;
    std::uintptr_t mp1 = 0, mp2 = 0;
};

// Names the windows a sequence is about; "" for one it leaves out.
using WindowNames = std::function<std::string(HWND)>;
// Which messages of a named window the sequence is about; without one, all of them.
using Selection = std::function<bool(const std::string& window, USHORT msg)>;

// Compares, in order, the messages the named windows received (those `keep` selects) with
// the rows. On a difference the result says where, and lists the whole sequence received.
::testing::AssertionResult ok_sequence(const std::vector<Received>& received,
                                       const std::vector<MessageRow>& expected,
                                       const WindowNames& names, const Selection& keep = nullptr);

} // namespace twirly_test

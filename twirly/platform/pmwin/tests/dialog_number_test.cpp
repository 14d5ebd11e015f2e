// WinQueryDlgItemShort and WinSetDlgItemShort on a real entry field of a dialog window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driver/headless/headless_driver.h"
#include "pmwin.h"
#include "pmwin/window_manager.h"

namespace {

constexpr USHORT field_id = 10;

class DialogItemNumber : public ::testing::Test {
  protected:
    void SetUp() override {
        pm::win::use_driver(std::make_unique<pm::driver::headless::HeadlessDriver>());
        m_hab = WinInitialize(0);
        m_dialog =
            WinCreateWindow(HWND_DESKTOP, "#2", "", 0, 0, 0, 100, 50, NULLHANDLE, 1, nullptr);
        // The number functions find the field by its parent and its identifier, so it must be a
        // child of m_dialog with field_id.
        m_field = WinCreateWindow(m_dialog, "#6", "", WS_VISIBLE | ES_MARGIN, 5, 5, 40, 20,
                                  m_dialog, field_id, nullptr);
        ASSERT_NE(m_field, NULLHANDLE);
    }
    void TearDown() override {
        WinDestroyWindow(m_dialog);
        WinTerminate(m_hab);
    }

    std::string field_text() {
        // The longest text the tests read back here is "65535", well within the buffer.
        char buffer[64];
        WinQueryWindowText(m_field, sizeof buffer, buffer);
        return buffer;
    }

    HAB m_hab = NULLHANDLE;
    HWND m_dialog = NULLHANDLE;
    HWND m_field = NULLHANDLE;
};

struct Reading {
    const char* text;
    bool is_signed;
    bool reads;
    // Holds the 16 bits as stored: an unsigned 65535 is compared as -1.
    SHORT value; // when it reads
};

TEST_F(DialogItemNumber, ReadsOnlyBareDecimalNumbersInRange) {
    // The pairs around each bound fix the ranges: 0 to 65535 unsigned, -32768 to 32767 signed,
    // with a minus sign accepted only when signed. The twenty nines exceed even 64 bits, so a
    // reading that wrapped around while adding digits could not pass as a refusal by luck of a
    // small excess.
    const Reading cases[] = {
        {"0", false, true, 0},        {"50", false, true, 50},
        {"007", false, true, 7},      {"65535", false, true, static_cast<SHORT>(-1)},
        {"65536", false, false, 0},   {"99999999999999999999", false, false, 0},
        {"", false, false, 0},        {" 5", false, false, 0},
        {"5 ", false, false, 0},      {"+5", false, false, 0},
        {"-5", false, false, 0},      {"5a", false, false, 0},
        {"1.0", false, false, 0},     {"-32768", true, true, -32768},
        {"32767", true, true, 32767}, {"-0", true, true, 0},
        {"32768", true, false, 0},    {"-32769", true, false, 0},
        {"-", true, false, 0},        {"--1", true, false, 0},
        {"+1", true, false, 0},       {"- 1", true, false, 0},
    };
    for (const Reading& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + (c.is_signed ? "\" signed" : "\" unsigned"));
        WinSetWindowText(m_field, c.text);
        // No row expects 12345, so a value left untouched can be told from a stored one; 0 would
        // not do, since "0" and "-0" really read as 0.
        SHORT value = 12345;
        const BOOL reads = WinQueryDlgItemShort(m_dialog, field_id, &value, c.is_signed);
        EXPECT_EQ(reads != FALSE, c.reads);
        EXPECT_EQ(value, c.reads ? c.value : 12345) << "a failed reading stores nothing";
    }
}

TEST_F(DialogItemNumber, ShowsTheValueAsUnsignedOrSignedDecimal) {
    EXPECT_TRUE(WinSetDlgItemShort(m_dialog, field_id, 50, FALSE));
    EXPECT_EQ(field_text(), "50");
    // The same 16 bits are shown twice, and only the last argument decides between 65535 and -1.
    WinSetDlgItemShort(m_dialog, field_id, 0xFFFF, FALSE);
    EXPECT_EQ(field_text(), "65535");
    WinSetDlgItemShort(m_dialog, field_id, 0xFFFF, TRUE);
    EXPECT_EQ(field_text(), "-1");
    // The dialog has no item with identifier 11, so both setting and querying report failure.
    EXPECT_FALSE(WinSetDlgItemShort(m_dialog, field_id + 1, 1, FALSE));
    SHORT value = 0;
    EXPECT_FALSE(WinQueryDlgItemShort(m_dialog, field_id + 1, &value, FALSE));
}

TEST_F(DialogItemNumber, TheTextLimitCutsWhatIsShown) {
    // The limit is in force before the number arrives: 123 keeps its leading digits and loses the
    // 3.
    WinSendDlgItemMsg(m_dialog, field_id, EM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID);
    WinSetDlgItemShort(m_dialog, field_id, 123, FALSE);
    EXPECT_EQ(field_text(), "12");
}

} // namespace

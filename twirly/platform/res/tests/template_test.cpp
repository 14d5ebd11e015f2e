/*
 * Exercises the template writers and readers against each other and against damaged bytes. Two
 * sample trees are encoded by menu_bytes and dialog_bytes; the round-trip tests compare the
 * decoded trees with the originals, while the other reader tests cut the bytes short, overwrite
 * part of them or build a menu by hand, and expect a refusal. Offsets used there depend on the
 * sample trees, so a change to a sample can move the field a case means to damage.
 */
#include <gtest/gtest.h>

#include "pmstyle.h"
#include "res/template_format.h"

using namespace pm::res;

namespace {

// Covers the branches of the menu format: an item with a submenu, a separator without text, a text
// with bytes above 0x7F and a plain item after the submenu. The submenu is filled before
// push_back, which copies the item.
MenuTemplate sample_menu() {
    MenuTemplate menu;
    MenuItemTemplate file{MIS_TEXT | MIS_SUBMENU, 0xFFFF, "~File", {}};
    file.submenu.push_back({MIS_TEXT, 1, "~Open", {}});
    file.submenu.push_back({MIS_SEPARATOR | MIA_DISABLED, 0xFFFF, "", {}});
    file.submenu.push_back({MIA_CHECKED, 7, "\x82t\x82", {}});
    menu.items.push_back(file);
    menu.items.push_back({MIS_SYSCOMMAND, 5, "E~xit", {}});
    return menu;
}

// The negative x tests signed coordinates, and the styles with their top bit set test both halves
// of the u32.
DialogTemplate sample_dialog() {
    DialogTemplate dialog;
    dialog.items.push_back({WC_DIALOG, 0x14000100, 10, 100, 124, 86, 0xFFFF, ""});
    dialog.items.push_back({WC_STATIC, 0x80010101, -3, 66, 106, 10, 0xFFFF, "Heading"});
    dialog.items.push_back({WC_BUTTON, 0x80030400, 10, 8, 48, 14, DID_OK, "OK"});
    return dialog;
}

// The size check must stop the function, as the loop indexes b by a's length; ASSERT_EQ returns
// from this function only, so the calling test goes on.
void expect_same(const std::vector<MenuItemTemplate>& a, const std::vector<MenuItemTemplate>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].style, b[i].style);
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].text, b[i].text);
        expect_same(a[i].submenu, b[i].submenu);
    }
}

std::vector<std::uint8_t> menu_bytes() {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(write_menu(sample_menu(), bytes, error)) << error;
    return bytes;
}

std::vector<std::uint8_t> dialog_bytes() {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(write_dialog(sample_dialog(), bytes, error)) << error;
    return bytes;
}

bool reads_as_menu(std::span<const std::uint8_t> bytes, std::string& error) {
    MenuTemplate menu;
    return read_menu(bytes, menu, error);
}

bool reads_as_dialog(std::span<const std::uint8_t> bytes, std::string& error) {
    DialogTemplate dialog;
    return read_dialog(bytes, dialog, error);
}

void set_u16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<std::uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

} // namespace

TEST(MenuTemplate, RoundTripsThroughWriterAndReader) {
    const auto bytes = menu_bytes();
    MenuTemplate read;
    std::string error;
    ASSERT_TRUE(read_menu(bytes, read, error)) << error;
    expect_same(read.items, sample_menu().items);
}

TEST(DialogTemplate, RoundTripsThroughWriterAndReader) {
    const auto bytes = dialog_bytes();
    DialogTemplate read;
    std::string error;
    ASSERT_TRUE(read_dialog(bytes, read, error)) << error;
    const auto expected = sample_dialog();
    ASSERT_EQ(read.items.size(), expected.items.size());
    for (std::size_t i = 0; i < read.items.size(); ++i) {
        const auto& a = read.items[i];
        const auto& b = expected.items[i];
        EXPECT_EQ(a.class_index, b.class_index);
        EXPECT_EQ(a.style, b.style);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.cx, b.cx);
        EXPECT_EQ(a.cy, b.cy);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.text, b.text);
    }
}

// A truncated template whose size field is patched to match its length is the hard case: the
// size check passes and every later read must find the end itself.
TEST(TemplateReaders, RejectEveryTruncation) {
    const auto menu = menu_bytes();
    const auto dialog = dialog_bytes();
    // n stops short of the full size, so every prefix tried is incomplete. Lengths 0 and 1 have no
    // room for a size field to patch and fail on reading it.
    for (std::size_t n = 0; n < menu.size(); ++n) {
        std::vector<std::uint8_t> cut(menu.begin(), menu.begin() + n);
        if (n >= 2)
            set_u16(cut, 0, static_cast<std::uint16_t>(n));
        std::string error;
        EXPECT_FALSE(reads_as_menu(cut, error)) << "menu cut to " << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
    for (std::size_t n = 0; n < dialog.size(); ++n) {
        std::vector<std::uint8_t> cut(dialog.begin(), dialog.begin() + n);
        if (n >= 2)
            set_u16(cut, 0, static_cast<std::uint16_t>(n));
        std::string error;
        EXPECT_FALSE(reads_as_dialog(cut, error)) << "dialog cut to " << n << " bytes";
    }
}

// One damaged field: value replaces the u16 at offset in the sample dialog or menu, and message is
// a part of the expected error.
struct Garble {
    const char* name;
    bool dialog;
    std::size_t offset;
    std::uint16_t value;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the struct's raw bytes.
void PrintTo(const Garble& g, std::ostream* os) {
    *os << g.name;
}

class GarbledTemplate : public testing::TestWithParam<Garble> {};

TEST_P(GarbledTemplate, IsRejectedWithAMessage) {
    const auto& g = GetParam();
    auto bytes = g.dialog ? dialog_bytes() : menu_bytes();
    // Overwriting keeps the length unchanged, so the size check still passes unless the case
    // targets the size itself.
    set_u16(bytes, g.offset, g.value);
    std::string error;
    EXPECT_FALSE(g.dialog ? reads_as_dialog(bytes, error) : reads_as_menu(bytes, error));
    EXPECT_NE(error.find(g.message), std::string::npos) << error;
}

// Menu layout: size@0 cp@2 count@4, item "~File": style@6 id@8 len@10 text@12..16,
// its submenu count@17.  Dialog layout: size@0 cp@2 count@4, item 0: class@6 style@8.
INSTANTIATE_TEST_SUITE_P(
    Cases, GarbledTemplate,
    testing::Values(Garble{"menu_size_too_big", false, 0, 0x7FFF, "does not match"},
                    Garble{"menu_code_page", false, 2, 437, "code page 437"},
                    Garble{"menu_count_too_big", false, 4, 3, "ends inside"},
                    Garble{"menu_count_too_small", false, 4, 1, "left over"},
                    Garble{"menu_text_length", false, 10, 0xFFF0, "ends inside the text"},
                    Garble{"submenu_count", false, 17, 0xFFFF, "ends inside"},
                    Garble{"dialog_size", true, 0, 3, "does not match"},
                    Garble{"dialog_count_zero", true, 4, 0, "at least the dialog window"},
                    Garble{"dialog_count_too_big", true, 4, 40, "ends inside"},
                    Garble{"dialog_first_class", true, 6, WC_STATIC, "not the dialog window"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateReaders, RejectZeroBytesInTexts) {
    auto bytes = menu_bytes();
    // The length field still says 5, so the zero lies inside the text.
    bytes[12] = 0; // first byte of "~File"
    std::string error;
    EXPECT_FALSE(reads_as_menu(bytes, error));
    EXPECT_NE(error.find("zero byte"), std::string::npos) << error;
}

TEST(TemplateReaders, RejectMenusNestedBeyondTheLimit) {
    // Each level: one submenu item with an empty text, then the next level's count.
    std::vector<std::uint8_t> bytes = {0, 0, 0x52, 0x03};
    // Nine rounds of eight bytes: count 1, style, id 0xFFFF and text length 0. The eighth item's
    // submenu would be depth 9, where read_items stops, so the last round and the closing count
    // are not reached.
    for (int depth = 0; depth < max_menu_depth + 1; ++depth)
        bytes.insert(bytes.end(), {1, 0, MIS_SUBMENU, 0, 0xFF, 0xFF, 0, 0});
    bytes.insert(bytes.end(), {0, 0});
    set_u16(bytes, 0, static_cast<std::uint16_t>(bytes.size()));
    std::string error;
    EXPECT_FALSE(reads_as_menu(bytes, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

TEST(TemplateWriters, RefuseWhatTheFormatCannotHold) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    DialogTemplate no_window;
    no_window.items.push_back({WC_STATIC, 0, 0, 0, 0, 0, 0xFFFF, ""});
    EXPECT_FALSE(write_dialog(no_window, bytes, error));
    MenuTemplate huge;
    // 70000 bytes exceed the 65535 that a text length can record.
    huge.items.push_back({MIS_TEXT, 1, std::string(70000, 'x'), {}});
    EXPECT_FALSE(write_menu(huge, bytes, error));
    MenuTemplate with_nul;
    // The explicit length 3 keeps the zero and the b, which a plain literal conversion would cut
    // off.
    with_nul.items.push_back({MIS_TEXT, 1, std::string("a\0b", 3), {}});
    EXPECT_FALSE(write_menu(with_nul, bytes, error));
}

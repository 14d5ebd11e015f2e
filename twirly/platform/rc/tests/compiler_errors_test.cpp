// Each bad script stops the compiler with one message at the place of the fault.
#include <gtest/gtest.h>

#include "memory_files.h"

namespace {

// One row of the table below: a script and the message it has to end with. The test body is the
// same for each row, so a new case needs a row and no code.
struct BadScript {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores, or GoogleTest refuses it.
    const char* name;
    // A std::string because the last row builds its script at run time around 65512 letters.
    std::string script;
    const char* error; // the whole "file:line:column: message"
};

// GoogleTest finds this overload through the namespace of BadScript and prints the name for a
// failed case. Without it the output would show the raw bytes of the struct.
void PrintTo(const BadScript& b, std::ostream* os) {
    *os << b.name;
}

// IDM_A has a value and IDS_H has none, as usual for an include guard. The rows need both: IDM_B
// is unknown beside IDM_A, while IDS_H is known but cannot serve as a number.
const char* const ids_h = "#ifndef IDS_H\n#define IDS_H\n#define IDM_A 1\n#endif\n";

class BadScripts : public testing::TestWithParam<BadScript> {};

} // namespace

TEST_P(BadScripts, StopWithThisMessage) {
    const auto& bad = GetParam();
    // Both headers are on offer to each row, but one is read only when the script includes it.
    // bad.h fails at its second line, just behind the '#', so its error has to name bad.h:2:2 and
    // not the #include in t.rc.
    const auto result = compile_in_memory(
        {{"t.rc", bad.script}, {"ids.h", ids_h}, {"bad.h", "#define X 1\n#if X\n"}});
    EXPECT_FALSE(result.ok);
    // Compares the whole text, so a shifted column fails as surely as a changed word.
    EXPECT_EQ(result.error, bad.error);
    // A failure must discard what was compiled before it. In defined_twice the first MENU 1 is
    // complete when the second stops the compiler, and still nothing may be returned.
    EXPECT_TRUE(result.resources.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScripts,
    testing::Values(
        BadScript{"unknown_keyword", "MENU 1\nBEGIN\n    MENUITME \"x\", 1\nEND\n",
                  "t.rc:3:5: unknown keyword 'MENUITME', expected MENUITEM, SUBMENU or END"},
        BadScript{"unknown_top_level_keyword", "// menus\nMENUS 1 { }\n",
                  "t.rc:2:1: unknown keyword 'MENUS', expected MENU or DLGTEMPLATE"},
        BadScript{"unterminated_string", "MENU 1 {\n  MENUITEM \"~Open, 1\n}\n",
                  "t.rc:2:12: unterminated string"},
        BadScript{"string_ends_at_end_of_file", "MENU 1 { MENUITEM \"~Open",
                  "t.rc:1:19: unterminated string"},
        BadScript{"unknown_constant", "#include \"ids.h\"\nMENU 1 { MENUITEM \"a\", IDM_B }\n",
                  "t.rc:2:24: unknown constant 'IDM_B'"},
        BadScript{"constant_without_value",
                  "#include \"ids.h\"\nMENU 1 { MENUITEM \"a\", IDS_H }\n",
                  "t.rc:2:24: constant 'IDS_H' has no value"},
        BadScript{"missing_closing_brace", "MENU 1 {\n  SUBMENU \"a\", -1 {\n  }\n",
                  "t.rc:4:1: missing END or '}' for the block opened at 1:8"},
        BadScript{"missing_opening_brace", "MENU 1\n  MENUITEM \"a\", 1\n",
                  "t.rc:2:3: unexpected 'MENUITEM', expected BEGIN or '{'"},
        BadScript{"missing_end_of_dialog",
                  "DLGTEMPLATE 1 {\n DIALOG \"\", -1, 0, 0, 9, 9, 0 {\n }\n",
                  "t.rc:4:1: missing END or '}' for the block opened at 1:15"},
        BadScript{"text_outside_code_page_850", "MENU 1 { MENUITEM \"5 \xE2\x82\xAC\", 1 }\n",
                  "t.rc:1:22: character U+20AC is not in code page 850"},
        BadScript{"malformed_utf8", "MENU 1 { MENUITEM \"\xC3(\", 1 }\n",
                  "t.rc:1:20: malformed UTF-8 in string"},
        BadScript{"identifier_out_of_range", "MENU 1 { MENUITEM \"a\", 65536 }\n",
                  "t.rc:1:24: number out of range: 65536 is not an identifier (-1 to 65535)"},
        BadScript{"coordinate_out_of_range",
                  "DLGTEMPLATE 1 { DIALOG \"\", -1, 0, 32768, 9, 9, 0 { } }\n",
                  "t.rc:1:35: number out of range: 32768 is not a coordinate (-32768 to 32767)"},
        BadScript{"menu_style_out_of_range", "MENU 1 { MENUITEM \"a\", 1, 0x10000 }\n",
                  "t.rc:1:27: number out of range: 65536 is not a menu style (0 to 0xFFFF)"},
        BadScript{"resource_id_zero", "MENU 0 { }\n",
                  "t.rc:1:6: number out of range: 0 is not a resource identifier (1 to 65535)"},
        BadScript{"literal_too_large", "MENU 1 { MENUITEM \"a\", 0x100000000 }\n",
                  "t.rc:1:24: number out of range"},
        BadScript{"missing_comma", "MENU 1 { MENUITEM \"a\" 1 }\n",
                  "t.rc:1:23: unexpected number, expected ','"},
        BadScript{"unknown_escape", "MENU 1 { MENUITEM \"a\\qb\", 1 }\n",
                  "t.rc:1:21: unknown escape in string"},
        BadScript{"unexpected_character", "MENU 1 { MENUITEM \"a\", 1 ; }\n",
                  "t.rc:1:26: unexpected character ';'"},
        BadScript{"defined_twice", "MENU 1 { }\nMENU 1 { }\n", "t.rc:2:1: MENU 1 is defined twice"},
        BadScript{"two_dialogs_in_one_template",
                  "DLGTEMPLATE 1 {\n DIALOG \"\", -1, 0, 0, 9, 9 { }\n DIALOG \"\", -1, 0, 0, 9, "
                  "9 { }\n}\n",
                  "t.rc:3:2: unexpected 'DIALOG', expected END: a DLGTEMPLATE holds one DIALOG"},
        BadScript{"separator_style_on_a_text_item", "MENU 1 { MENUITEM \"a\", 1, 0x0004 }\n",
                  "t.rc:1:34: use MENUITEM SEPARATOR for a separator"},
        BadScript{"missing_include", "#include \"nope.h\"\n",
                  "t.rc:1:2: cannot open include file 'nope.h'"},
        BadScript{"error_inside_a_header", "#include \"bad.h\"\nMENU 1 { }\n",
                  "bad.h:2:2: #if is not supported; use #ifdef or #ifndef"},
        BadScript{"ifdef_without_endif", "#ifndef A\nMENU 1 { }\n", "t.rc:1:2: #if without #endif"},
        BadScript{"endif_without_ifdef", "#endif\n", "t.rc:1:2: #endif without #ifdef or #ifndef"},
        BadScript{"unknown_directive", "#defne A 1\n", "t.rc:1:2: unknown directive '#defne'"},
        BadScript{"unterminated_comment", "MENU 1 { } /* note\n",
                  "t.rc:1:12: unterminated comment"},
        BadScript{"include_cycle", "#include \"t.rc\"\n", "t.rc:1:2: #include nested too deeply"},
        BadScript{"self_referring_constant", "#define A (A + 1)\nMENU A { }\n",
                  "t.rc:1:12: expression nested too deeply"},
        BadScript{"constants_referring_to_each_other",
                  "#define A (B + B)\n#define B (A + A)\nMENU A { }\n",
                  "t.rc:2:12: expression nested too deeply"},
        BadScript{"long_unknown_constant",
                  "MENU 1 { MENUITEM \"a\", IDM_0123456789012345678901234567890123456789 }\n",
                  "t.rc:1:24: unknown constant 'IDM_012345678901234567890123456789012345...'"},
        BadScript{"long_unknown_directive", "#define_0123456789012345678901234567890123456789\n",
                  "t.rc:1:2: unknown directive '#define_012345678901234567890123456789012...'"},
        BadScript{
            "long_missing_include",
            "#include <a/long/path/to/a/header/that/is/not/there/at/all.h>\n",
            "t.rc:1:2: cannot open include file 'a/long/path/to/a/header/that/is/not/ther...'"},
        BadScript{"error_directive", "#ifndef IDS_H\n#error \t Include ids.h first\n#endif\n",
                  "t.rc:2:2: #error Include ids.h first"},
        BadScript{"long_error_text_cut_between_characters",
                  "#error "
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\n",
                  "t.rc:1:2: #error "
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9..."},
        BadScript{"dialog_text_longer_than_a_template",
                  "DLGTEMPLATE 1 { DIALOG \"\", -1, 0, 0, 9, 9 {\n"
                  "  CONTROL \"" +
                      std::string(65512, 'x') + "\", 1, 0, 0, 9, 9, 5, 0 } }\n",
                  "t.rc:2:11: text too long (65512 bytes; the limit is 65511)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit must hold without the code that reads files from disk, because here the text comes
// from a loader that checks nothing.
TEST(InputSize, IsLimitedForTheScriptInMemoryToo) {
    // 17 MiB is 17825792 bytes, one MiB over the limit of 16777216. Blanks alone would be a valid
    // empty script, so only the size can make this fail.
    const auto result = compile_text(std::string(17 * 1024 * 1024, ' '));
    // No place in the script is to blame, so the message starts with the program's name and gives
    // no line or column.
    EXPECT_EQ(result.error, "pmrc: t.rc: too large (17825792 bytes; the limit is 16777216)");
}

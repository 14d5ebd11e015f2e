/*
 * Puts small scripts held in memory through the whole compiler and checks what comes out. Scripts
 * that should compile are mostly compared by a listing of their resources, one line per item, and
 * in places by the stored texts or the generated source. Those that should fail are checked by
 * their message, with its file, line and column. Where it matters which files were asked for, the
 * test brings its own loader.
 */
#include <gtest/gtest.h>

#include "memory_files.h"
#include "res/template_format.h"

namespace {

// Uses EXPECT because ASSERT needs a function returning void; after a failed compile the caller's
// comparison still runs.
std::string listing(const std::map<std::string, std::string>& files) {
    const auto result = compile_in_memory(files);
    EXPECT_TRUE(result.ok) << result.error;
    return listing_of(result.resources);
}

} // namespace

TEST(Compiler, EvaluatesConstantsFromGuardedHeaders) {
    const std::map<std::string, std::string> files = {
        {"t.rc", "#include \"a.h\"\n#include \"a.h\"\n#include <b.h>\n"
                 "MENU ID_MENU {\n"
                 "  MENUITEM \"a\", BASE + 2, STYLE_A | STYLE_B\n"
                 "  MENUITEM \"b\", (BASE - 1) | 0x100, 0x0002 | 1, 0x2000L\n"
                 "  MENUITEM \"c\", -1, ~0xFFFFFFFF\n"
                 "}\n"},
        {"a.h", "/* guarded */\n#ifndef A_H\n#define A_H\n#define BASE 0x10 // sixteen\n"
                "#define STYLE_A 0x0001\n#endif\n"},
        {"b.h", "#pragma once\n#define ID_MENU 7\n#define STYLE_B (STYLE_A + STYLE_A)\n"},
    };
    // Worked by hand: 0x10 + 2 = 18 and 1 | (1 + 1) = 3; (16 - 1) | 0x100 = 271 and 2 | 1 | 0x2000
    // = 0x2003. ~0xFFFFFFFF must come out as 0: in 64 bits it would be -4294967296, outside the
    // range of a style.
    EXPECT_EQ(listing(files), "MENU 7\n"
                              "1 18 0x0003 \"a\"\n"
                              "2 271 0x2003 \"b\"\n"
                              "3 65535 0x0000 \"c\"\n");
}

// Each branch defines a different ID, so the menu's identifier tells which one was read. ON is
// defined, hence the inner #ifndef fails and its #else gives 2. #whatever is not first on its line
// and so is no directive.
TEST(Compiler, TakesOnlyTheBranchesOfConditionalsThatHold) {
    EXPECT_EQ(listing({{"t.rc", "#define ON\n"
                                "#ifdef ON\n#ifndef ON\n#define ID 1\n#else\n#define ID 2\n#endif\n"
                                "#else\n#define ID 3\n#endif\n"
                                "#ifdef OFF\nthis is skipped #whatever\n#endif\n"
                                "#undef ON\n#ifdef ON\n#define ID 4\n#endif\n"
                                "MENU ID { }\n"}}),
              "MENU 2\n");
}

// The nested #if is not evaluated but is counted: the first #endif closes it and the second closes
// #ifdef OFF. Uncounted, the second would be a fault.
TEST(Compiler, SkipsLeftOutTextWithoutLexingIt) {
    EXPECT_EQ(listing({{"t.rc", "#ifdef OFF\n"
                                "#include <not/there.h>\n"
                                "#if defined(OFF) && 'x'\n"
                                "  it's \"unterminated, and $odd\n"
                                "#elif 1\n"
                                "#endif\n"
                                "#endif\n"
                                "MENU 1 { }\n"}}),
              "MENU 1\n");
}

// h.h starts with one inherited conditional and none of its own. Column 2 is where the directive's
// name begins, after the #.
TEST(Compiler, KeepsConditionalsInsideTheirFile) {
    const auto result = compile_in_memory(
        {{"t.rc", "#ifndef A\n#include \"h.h\"\nMENU 1 { }\n"}, {"h.h", "#endif\n"}});
    EXPECT_EQ(result.error, "h.h:1:2: #endif without #ifdef or #ifndef");
}

// 0x0011 is the default MIS_TEXT with MIS_SUBMENU added. "Checked" has 0x2000 and not 0x2001,
// because a written style replaces the default.
TEST(Compiler, GivesMenuItemsTheirDefaultStyles) {
    EXPECT_EQ(listing({{"t.rc", "MENU 1 BEGIN\n"
                                "  SUBMENU \"~File\", -1\n"
                                "  BEGIN\n"
                                "    MENUITEM \"~Open\", 10\n"
                                "    MENUITEM SEPARATOR\n"
                                "    MENUITEM \"Checked\", 11, 0x2000\n"
                                "    MENUITEM \"Both\", 12, 0x0001, 0x2000\n"
                                "  END\n"
                                "END\n"}}),
              "MENU 1\n"
              "1 65535 0x0011 \"~File\"\n"
              "1.1 10 0x0001 \"~Open\"\n"
              "1.2 65535 0x4004 \"\"\n"
              "1.3 11 0x2000 \"Checked\"\n"
              "1.4 12 0x2001 \"Both\"\n");
}

// A line gives position, class, style, x, y, cx, cy, identifier and text. The window's style is
// 0x10000000 | 0x100, and its identifier -1 is listed as 65535 while x stays -5.
TEST(Compiler, ListsDialogsWithTheirWindowFirst) {
    EXPECT_EQ(listing({{"t.rc", "DLGTEMPLATE 3 LOADONCALL MOVEABLE DISCARDABLE {\n"
                                "  DIALOG \"Title\", -1, -5, 100, 124, 86, 0x10000000, 0x100 {\n"
                                "    CONTROL \"OK\", 1, 10, 8, 48, 14, 3, 0x80030400\n"
                                "  }\n"
                                "}\n"}}),
              "DIALOG 3\n"
              "0 2 0x10000100 -5 100 124 86 65535 \"Title\"\n"
              "1 3 0x80030400 10 8 48 14 1 \"OK\"\n");
}

// The accented letter is C3 A9 in UTF-8 and the single byte 82 in code page 850. The stored text
// is read back too, since the listing alone would look the same had nothing been converted.
TEST(Compiler, StoresTextsInCodePage850AndListsThemInUtf8) {
    const auto result = compile_text("MENU 1 { MENUITEM \"Caf\xC3\xA9 \\\"x\\\\y\\\"\", 1 }\n");
    ASSERT_TRUE(result.ok) << result.error;
    pm::res::MenuTemplate menu;
    std::string error;
    ASSERT_TRUE(pm::res::read_menu(result.resources[0].bytes, menu, error)) << error;
    EXPECT_EQ(menu.items[0].text, "Caf\x82 \"x\\y\"");
    EXPECT_EQ(listing_of(result.resources), "MENU 1\n1 1 0x0001 \"Caf\xC3\xA9 \\\"x\\\\y\\\"\"\n");
}

TEST(Compiler, GeneratesOneRegistrationPerResource) {
    const auto result =
        compile_text("MENU 1 { }\nDLGTEMPLATE 2 { DIALOG \"\", -1, 0, 0, 1, 1 { } }\n");
    ASSERT_TRUE(result.ok) << result.error;
    const std::string source = source_of(result.resources, "t.rc");
    EXPECT_NE(source.find("pm::res::register_resource(3, 1, resource_3_1);"), std::string::npos);
    EXPECT_NE(source.find("pm::res::register_resource(4, 2, resource_4_2);"), std::string::npos);
}

// The first token is already the end, so no resource is handed over, and that is no fault.
TEST(Compiler, AcceptsAnEmptyScript) {
    const auto result = compile_text("/* nothing yet */\n");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.resources.empty());
}

TEST(Compiler, EvaluatesEachConstantOnceHoweverOftenItIsUsed) {
    // Evaluated anew at each use, A60 would take 2^60 steps.
    std::string script = "#define A0 0\n";
    // Each constant equals the one before it (0 + 0 + 1 - 0 - 1 = 0), so the values stay 0 along
    // the chain and the item's identifier is 0 + 7.
    for (int i = 1; i <= 60; ++i)
        script += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " + A" +
                  std::to_string(i - 1) + " + 1 - A" + std::to_string(i - 1) + " - 1\n";
    EXPECT_EQ(listing({{"t.rc", script + "MENU 1 { MENUITEM \"a\", A60 + 7 }\n"}}),
              "MENU 1\n1 7 0x0001 \"a\"\n");
}

// ID is defined while BASE is 100, yet follows it to 200 and 300, the last time without an #undef.
// In MENU 3 the style is 301 - 300 = 1.
TEST(Compiler, WorksOutConstantsWithTheDefinitionsInForceWhereTheyAreUsed) {
    EXPECT_EQ(listing({{"t.rc", "#define BASE 100\n#define ID (BASE + 1)\n"
                                "MENU 1 { MENUITEM \"a\", ID }\n"
                                "#undef BASE\n#define BASE 200\n"
                                "MENU 2 { MENUITEM \"b\", ID }\n"
                                "#define BASE 300\n"
                                "MENU 3 { MENUITEM \"c\", ID, ID - BASE }\n"}}),
              "MENU 1\n1 101 0x0001 \"a\"\nMENU 2\n1 201 0x0001 \"b\"\n"
              "MENU 3\n1 301 0x0001 \"c\"\n");
    // A value worked out for the first MENU must not survive the #undef.
    EXPECT_EQ(compile_text("#define A 1\nMENU A { }\n#undef A\nMENU A { }\n").error,
              "t.rc:4:6: unknown constant 'A'");
}

// A wide constant built on one that changes before each use is worked out again at each
// use: a bounded number of times, then the compiler stops rather than take minutes.
TEST(Compiler, WorksOutConstantsAgainWithinABound) {
    // W has 100001 terms, so ten uses come to about a million and a hundred to about ten million;
    // the bound must lie between the two.
    std::string wide = "#define Z 0\n#define W Z";
    for (int i = 0; i < 100000; ++i)
        wide += "+Z";
    const auto uses = [&](int count) {
        std::string script = wide + "\n";
        for (int id = 1; id <= count; ++id)
            script +=
                "#undef Z\n#define Z 0\nMENU " + std::to_string(id) + " { MENUITEM \"\", W }\n";
        return compile_text(script);
    };
    EXPECT_TRUE(uses(10).ok) << uses(10).error;
    const auto result = uses(100);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.starts_with("t.rc:2:")) << result.error;
    EXPECT_TRUE(result.error.ends_with(": constants worked out again too often: the definitions "
                                       "they are built from keep changing"))
        << result.error;
}

// Nothing after the first fault is read: not the rest of the file, not the files it
// includes.
TEST(Compiler, StopsAtTheFirstFault) {
    std::vector<std::string> asked_for;
    const auto loader = [&](const std::string& name, bool,
                            const std::string&) -> pm::rc::LoadedSource {
        asked_for.push_back(name);
        if (name == "t.rc")
            return {pm::rc::SourceFile{"t.rc",
                                       "#include \"a.h\"\nMENU 1 { , }\n#include \"b.h\"\n"
                                       "#if this would be a fault too\n",
                                       {}},
                    {}};
        return {pm::rc::SourceFile{name, "#define " + name.substr(0, 1) + " 1\n", {}}, {}};
    };
    const auto result = pm::rc::compile_script("t.rc", loader);
    EXPECT_EQ(result.error, "t.rc:2:10: unexpected ',', expected MENUITEM, SUBMENU or END");
    // a.h stands before the fault and is read; b.h stands after it and must not be asked for.
    EXPECT_EQ(asked_for, (std::vector<std::string>{"t.rc", "a.h"}));
}

// A template too large stops the compiler at the item that makes it so, not at the end.
TEST(Compiler, StopsAtTheItemThatMakesATemplateTooLarge) {
    // Each item takes 4 + 2 bytes, after 6 for the header and the menu: 10921 items make 65532
    // bytes, and the next one makes 65538. The message points at MENU, not at that item.
    std::string script = "MENU 1 {\n";
    for (int i = 0; i < 20000; ++i)
        script += "MENUITEM \"\", 1\n";
    const auto result = compile_text(script + "$ this fault is never reached\n");
    EXPECT_EQ(result.error, "t.rc:1:1: template larger than 65535 bytes");
}

// The resource table the build writes from a resource script: the layer's lookups over a table made
// from a script with what the table leaves out and every escape and conditional the writer reads
// (resource_table/table.rc), that table against the resource compiler's reading of the same script, and
// the scripts the writer refuses, each with a line saying why.
#include <gtest/gtest.h>

#include "platform/linux/resources.h"
#include "tests/platform/resource_table/ids.h"
#include "tests/support/resource_table_check.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Looks at the resource table from three sides. The first test asks the `res` lookups for ids the
// script defines and for ids that must be absent. The second has windres compile the same script
// into an `rc::Compiled` and compares strings, menus and icons with it. The third passes small
// scripts through `Write`, which runs the writer as a separate program and hands back its exit
// status and output. Each such run has its own temporary folder, so the refusal cases share no
// files and can stand in any order.
TEST(ResourceTable, HoldsTheScriptsStringsMenusAndIconsAndNothingElse) {
    struct Text {
        UINT id;
        const char* text; // null: not in the table
    };
    const Text strings[] = {
        {ID_TEXT, "Say \"hi\" \\ caf\xe9"},
        {0x130, "Numbered"},
        {ID_ESCAPES, "Tab\there A A cr\r end"},
        {ID_MORE, "nl\n q\" J4 \n3 \a \\"},
        {0x140, "defined in the script"},
        {0x143, "#elif"},
        {0x144, "after #undef"},
        {1, nullptr}, // nothing of the version block is a string
        {0x141, nullptr},
        {0x142, nullptr},
        {0x150, nullptr}, // inside #if 0
    };
    // A null `text` selects the check for absence. The lookup must then return null itself, not an
    // empty text.
    for (const Text& s : strings) {
        if (s.text) {
            EXPECT_STREQ(res::String(s.id), s.text) << s.id;
        } else {
            EXPECT_EQ(res::String(s.id), nullptr) << s.id;
        }
    }

    const res::MenuTemplate* menu = res::Menu(ID_MENU);
    // ASSERT rather than EXPECT: the lines below read through the pointer, so the test has to stop
    // here on null. The counts are asserted for the same reason, before the popups and items are
    // indexed.
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->count, 2u);
    EXPECT_STREQ(menu->popups[0].text, "&One");
    ASSERT_EQ(menu->popups[0].count, 2u);
    EXPECT_STREQ(menu->popups[0].items[0].text, "&First\tCtrl+F");
    // The id macros are int literals while the table's ids are UINT; the cast keeps the comparison
    // from mixing signed and unsigned.
    EXPECT_EQ(menu->popups[0].items[0].id, static_cast<UINT>(ID_FIRST));
    EXPECT_STREQ(menu->popups[0].items[1].text, "Second");
    EXPECT_EQ(menu->popups[0].items[1].id, static_cast<UINT>(ID_SECOND));
    EXPECT_STREQ(menu->popups[1].text, "T&wo A");
    ASSERT_EQ(menu->popups[1].count, 1u);
    EXPECT_EQ(menu->popups[1].items[0].id, static_cast<UINT>(ID_THIRD));
    const res::MenuTemplate* braces = res::Menu(300);
    ASSERT_NE(braces, nullptr);
    ASSERT_EQ(braces->count, 1u);
    ASSERT_EQ(braces->popups[0].count, 1u);
    EXPECT_EQ(braces->popups[0].items[0].id, 301u);
    // ID_FIRST is in the table, but as an item of ID_MENU. Asking for a menu of that number must
    // still find nothing.
    EXPECT_EQ(res::Menu(ID_FIRST), nullptr);
    EXPECT_EQ(res::Menu(310), nullptr) << "inside #if 0";

    EXPECT_TRUE(res::HasIcon(ID_ICON));
    EXPECT_TRUE(res::HasIcon(7));
    EXPECT_FALSE(res::HasIcon(1)) << "the manifest";
    EXPECT_FALSE(res::IconProperty(7).empty());
    EXPECT_EQ(res::IconProperty(7), res::IconProperty(ID_ICON)) << "two groups of one file";
}

// The same script through the Windows resource compiler: the table must hold what the Windows build's
// resources hold, escapes and dropped lines and all.
TEST(ResourceTable, HoldsWhatTheResourceCompilerMakesOfTheScript) {
    // The macro is a string, and an empty one, whose first character is the NUL, means that no
    // compiler was found. That fails a build that requires the Windows tools and skips the test in
    // any other.
    if (!*PELLUCOR_WINDRES) {
        ASSERT_FALSE(PELLUCOR_REQUIRE_WINDOWS) << "no i686-w64-mingw32-windres, which this build requires";
        GTEST_SKIP() << "no i686-w64-mingw32-windres";
    }
    rc::Compiled compiled;
    // `Compile` returns its error as text, so the comparison with "" both checks for success and
    // prints the reason for a failure.
    ASSERT_EQ(rc::Compile(PELLUCOR_WINDRES, "tests/platform/resource_table/table.rc", PELLUCOR_SOURCE_DIR, {},
                          compiled),
              "");
    // Asserted before the comparisons, so that a reading that came back without the script's
    // strings stops the test here.
    ASSERT_TRUE(compiled.strings.count(ID_ESCAPES)) << "the compiler read the script";
    rc::ExpectStringsMatch(compiled);
    rc::ExpectMenusMatch(compiled);
    rc::ExpectIconsMatch(compiled);
}

// Runs the writer on `script`; its exit status and what it said.
std::pair<int, std::string> Write(const std::string& script) {
    // `mkdtemp` writes the folder's real name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/resource_table_test.XXXXXX";
    if (!mkdtemp(dir)) {
        // No process exits with -1, so this matches neither the 1 nor the 0 the test expects.
        return {-1, "no temporary folder"};
    }
    const std::string base = dir;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the writer opens it.
    std::ofstream(base + "/script.rc") << script;
    // The one name the cases can use. As it stands for 5, a script with strings `ID_KNOWN` and `5`
    // gives string 5 twice.
    std::ofstream(base + "/ids.h") << "#define ID_KNOWN 5\n";
    // `popen` catches standard output alone; `2>&1` adds the error lines to it.
    const std::string command = std::string(MAKE_RESOURCE_TABLE) + " " + base + "/script.rc " + base +
                                "/ids.h " + base + " " + base + "/table.h " + base + "/table.d 2>&1";
    std::string said;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 256> chunk;
    // Reads to the end of the output before `pclose`. A line longer than 255 characters comes in
    // pieces that are joined again here. With no pipe the loop is skipped.
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe)) {
        said += chunk.data();
    }
    int status = pipe ? pclose(pipe) : -1;
    // Only after `pclose` has waited for the command, which reads and writes in this folder.
    std::filesystem::remove_all(base);
    // An exit status exists only after a normal exit. The -1 of a failed `popen` has its low bits
    // set, so it does not count as one and comes back as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

TEST(ResourceTable, TheWriterRefusesWhatTheLayerCouldNotShow) {
    struct Case {
        const char* script;
        const char* said;
    };
    const Case cases[] = {
        {"1 MENU\nBEGIN POPUP \"a\" BEGIN MENUITEM SEPARATOR END END", "line 2: only command items"},
        {"1 MENU BEGIN POPUP \"a\" BEGIN MENUITEM \"b\", 2, CHECKED END END", "an item with flags"},
        {"1 MENU BEGIN POPUP \"a\", GRAYED BEGIN END END", "a popup with flags"},
        {"1 MENU BEGIN POPUP \"a\" BEGIN POPUP \"c\" BEGIN END END END", "no submenus"},
        {"1 MENU BEGIN MENUITEM \"b\", 2 END", "only popups on a menu bar"},
        {"1 MENUEX BEGIN END", "MENUEX is not one"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN END", "DIALOG is not one"},
        {"STRINGTABLE BEGIN ID_UNKNOWN \"x\" END", "'ID_UNKNOWN' is not a number or a name"},
        {"STRINGTABLE BEGIN ID_KNOWN \"a\"\n5 \"b\" END", "string 5 is given twice"},
        {"1 MENU BEGIN END\n1 MENU BEGIN END", "menu 1 is given twice"},
        {"1 MENU BEGIN POPUP \"a\" BEGIN", "a block without its END"},
        {"STRINGTABLE 1 \"a\"", "expected BEGIN"},
        {"1 VERSIONINFO BEGIN BLOCK \"x\" BEGIN END", "a block without its END"},
        {"1 ICON \"missing.ico\"", "missing.ico: cannot be read"},
        {"1 MENU BEGIN POPUP \"a\" BEGIN END END", "an empty popup"},
        {"STRINGTABLE BEGIN 1 \"a\\qb\" END", "the escape '\\q' is not one"},
        {"STRINGTABLE BEGIN 1 \"bell\\a\" END", "the escape '\\a' is not one"},
        {"STRINGTABLE BEGIN 1 \"\\400\" END", "the escape '\\400' is not one"},
        {"STRINGTABLE BEGIN 1 \"a\\x\" END", "the escape '\\x' is not one"},
        {"STRINGTABLE BEGIN 1 \"a\\0b\" END", "a NUL character"},
        {"STRINGTABLE BEGIN 1 \"two\nlines\" END", "line 1: a text without its closing quote"},
        {"STRINGTABLE BEGIN 1 \"a\\\nb\" END", "a text without its closing quote"},
        {"#pragma code_page(65001)", "#pragma is not a directive"},
        {"#ifdef WINVER\n#endif", "cannot tell whether 'WINVER' is defined"},
        {"#if ID_KNOWN + 1\n#endif", "is not one this writer can evaluate"},
        {"#if 0\n", "line 2: an #if without its #endif"},
        {"#if 1\n#else\n#elif 1\n#endif", "line 3: #elif after its #else"},
        {"#endif", "#endif without its #if"},
        {"#define ID(x) x", "macros with parameters are not read"},
        {"#define A 1 \\\n 2", "a directive continued on the next line"},
    };
    for (const Case& c : cases) {
        auto [status, said] = Write(c.script);
        // Exactly 1, so that a run that ended abnormally, which `Write` gives as -1, does not pass
        // for a refusal.
        EXPECT_EQ(status, 1) << c.script;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.script << "\nsaid: " << said;
    }
    // The counterpart that must be accepted: a menu and a string may both be number 5, since
    // duplicates count within one kind only. It also shows that the writer does not simply refuse
    // every script given to it this way.
    EXPECT_EQ(Write("ID_KNOWN MENU BEGIN END\nSTRINGTABLE BEGIN ID_KNOWN \"a\" END").first, 0);
}

} // namespace

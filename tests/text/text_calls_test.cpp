// The text renderer's call streams, through a recording stand-in for GL and GDI: the frame around each
// print, colour-code scanning, line advance, alignment, font building and font-file registration with
// its gate.
#include "engine/engine.h"
#include "tests/text/recording_gdi.h"
#include "text/text_renderer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using glrecord::Only;
using glrecord::Texts;
using Calls = std::vector<std::string>;

namespace {

// Puts made-up handles straight into the base's members, so no window or context is created. The
// 0xdc comes back as the first argument in the expected GDI lines.
class BoundEngine : public Engine {
  public:
    BoundEngine() {
        windowHandle = reinterpret_cast<HWND>(uintptr_t{0x77});
        deviceContext = reinterpret_cast<HDC>(uintptr_t{0xdc});
    }
};

// Gives each test an emptied recorder, a renderer bound to the fake engine, and a temporary folder
// holding one file that is no font.
class TextCalls : public testing::Test {
  protected:
    void SetUp() override {
        recording::Reset();
        text.SetEngine(&engine);
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char name[] = "/tmp/pellucor-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        // Ten bytes, the size that shows up when this file is handed to the registration.
        std::ofstream(folder + "/font.ttf") << "not a font";
    }
    void TearDown() override {
        std::remove((folder + "/font.ttf").c_str());
        // rmdir removes only an empty folder, so a test that adds files must delete them itself
        // before it ends.
        rmdir(folder.c_str());
    }
    // A built font, as the demo builds it, with the calls of building forgotten.
    void Build() {
        text.BuildFont("Arial", 16, true, false, false, false);
        glrecord::Clear();
    }

    BoundEngine engine;
    TextRenderer text;
    std::string folder;
};

// Formats the expected line from the GL constants with the recorder's own format, so that no test
// has to spell the combined bits as a number.
std::string Mask(GLbitfield mask) {
    char line[64];
    std::snprintf(line, sizeof(line), "glPushAttrib %#x", mask);
    return line;
}

// Compares without a tolerance, which works because the components used here, such as 0.25 and
// 0.5, are exact in a float.
bool Same(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

TEST_F(TextCalls, PrintFramesTheTextInPixelsAndRestoresWhatItPushed) {
    Build();
    text.SetCurrentColour(Colour(0.25f, 0.5f, 0.75f, 0.875f));
    text.Print(20, 20, "Hi %d", 7);
    // The text's top is 20 and the font 16 high, so the baseline is at 36; the projection has y
    // growing downwards from 0 to 600. The modelview matrix is popped first, while its mode is
    // still current, then the projection. glPopAttrib comes last and brings back the caller's
    // matrix mode and list base, which the transform and list bits saved.
    EXPECT_EQ(Texts(), (Calls{Mask(GL_LIST_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT),
                              "glMatrixMode GL_PROJECTION", "glPushMatrix", "glLoadIdentity",
                              "glOrtho 0 800 600 0 -1 1", "glMatrixMode GL_MODELVIEW", "glPushMatrix",
                              "glLoadIdentity", "glColor4f 0.25 0.5 0.75 0.875", "glRasterPos4i 20 36 0 1",
                              "glListBase 1000", "glCallLists 4 GL_UNSIGNED_BYTE \"Hi 7\"", "glPopMatrix",
                              "glMatrixMode GL_PROJECTION", "glPopMatrix", "glPopAttrib"}));

    glrecord::Clear();
    text.Print(20, 90, nullptr);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(text.lastY, 20) << "a null format changes nothing";
}

// The text before each marker is drawn first, even when it is empty. Then the new colour is set
// and the raster position is set again at the x read back, because GL takes the colour of bitmaps
// when the raster position is set, not when they are drawn. The y must stay the renderer's own 36,
// not the one read back.
TEST_F(TextCalls, ColourCodesSwitchColourAndReLatchThePen) {
    struct Case {
        const char* name;
        const char* text;
        Calls stream;
        Colour after;
    };
    const Colour white(1, 1, 1, 1), red(1, 0, 0), green(0, 1, 0), last(0, 0, 1, 0.5f),
        high(0.5f, 0.25f, 0, 1);
    // A marker is the byte 0xff followed by one key byte. The literals are split after \xff where
    // a hex digit follows, since "\xff1" would be read as one longer escape. In "two codes in a
    // row" the 'a' moves the pen from 20 to 30, and both codes set it there again because nothing
    // is drawn between them.
    const Case cases[] = {
        {"no code", "ab", {"glColor4f 1 1 1 1", "glCallLists 2 GL_UNSIGNED_BYTE \"ab\""}, white},
        {"marker last",
         "ab\xff",
         {"glColor4f 1 1 1 1", "glCallLists 2 GL_UNSIGNED_BYTE \"ab\"",
          "glCallLists 0 GL_UNSIGNED_BYTE \"\""},
         white},
        {"marker first",
         "\xff"
         "1ab",
         {"glColor4f 1 1 1 1", "glCallLists 0 GL_UNSIGNED_BYTE \"\"", "glColor4f 1 0 0 1",
          "glRasterPos4fv 20 36 0.5 1", "glCallLists 2 GL_UNSIGNED_BYTE \"ab\""},
         red},
        {"two codes in a row",
         "a\xff"
         "1\xff"
         "2b",
         {"glColor4f 1 1 1 1", "glCallLists 1 GL_UNSIGNED_BYTE \"a\"", "glColor4f 1 0 0 1",
          "glRasterPos4fv 30 36 0.5 1", "glCallLists 0 GL_UNSIGNED_BYTE \"\"", "glColor4f 0 1 0 1",
          "glRasterPos4fv 30 36 0.5 1", "glCallLists 1 GL_UNSIGNED_BYTE \"b\""},
         green},
        {"marker as key selects entry 255",
         "i\xff\xffx",
         {"glColor4f 1 1 1 1", "glCallLists 1 GL_UNSIGNED_BYTE \"i\"", "glColor4f 0 0 1 0.5",
          "glRasterPos4fv 23 36 0.5 1", "glCallLists 1 GL_UNSIGNED_BYTE \"x\""},
         last},
        {"key above 127",
         "\xff\xc8x",
         {"glColor4f 1 1 1 1", "glCallLists 0 GL_UNSIGNED_BYTE \"\"", "glColor4f 0.5 0.25 0 1",
          "glRasterPos4fv 20 36 0.5 1", "glCallLists 1 GL_UNSIGNED_BYTE \"x\""},
         high},
        {"key never set",
         "\xff"
         "9x",
         {"glColor4f 1 1 1 1", "glCallLists 0 GL_UNSIGNED_BYTE \"\"", "glColor4f 0 0 0 0",
          "glRasterPos4fv 20 36 0.5 1", "glCallLists 1 GL_UNSIGNED_BYTE \"x\""},
         Colour(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording::Reset();
        // A new renderer for each case, so that the colour left by one case does not become the
        // first glColor4f of the next.
        TextRenderer fresh;
        fresh.SetEngine(&engine);
        // Set by hand instead of building a font: the scan needs only the height, which puts the
        // baseline at 20 + 16 = 36.
        fresh.fontHeight = 16;
        fresh.SetColour('1', red);
        fresh.SetColour('2', green);
        fresh.SetColour(255, last);
        // Keys from 128 up are negative in a signed char, so this entry is found only if the key
        // byte is read as unsigned: 0xc8 must give 200, not -56.
        fresh.SetColour(200, high);
        fresh.Print(20, 20, "%s", c.text);
        // The prefix glRasterPos4fv leaves out the first position, which is set by glRasterPos4i,
        // so just the repeated ones are compared.
        EXPECT_EQ(Only({"glColor4f", "glRasterPos4fv", "glCallLists"}), c.stream);
        EXPECT_TRUE(Same(fresh.currentColour, c.after));
    }
}

// A y of -1 means the previous line's top plus the font height, and the baseline lies one more
// font height below the top. The first call has no line before it and counts from 0, so its top is
// 16 and its baseline 32. After the line at 20 the tops are 36, 52 and 68, with baselines 52, 68
// and 84.
TEST_F(TextCalls, LinesAdvanceByTheFontHeight) {
    Build();
    text.Print(20, -1, "first");
    text.Print(20, 20, "a");
    text.Print(20, -1, "b");
    text.Print(20, -1, "c");
    text.Print(20, -1, "d");
    // Any other negative y is a plain coordinate: -5 + 16 gives the baseline 11.
    text.Print(5, -5, "only -1 is special");
    text.Print(5, 70, "%s", "");
    EXPECT_EQ(Only({"glRasterPos4i", "glCallLists"}),
              (Calls{"glRasterPos4i 20 32 0 1", "glCallLists 5 GL_UNSIGNED_BYTE \"first\"",
                     "glRasterPos4i 20 36 0 1", "glCallLists 1 GL_UNSIGNED_BYTE \"a\"",
                     "glRasterPos4i 20 52 0 1", "glCallLists 1 GL_UNSIGNED_BYTE \"b\"",
                     "glRasterPos4i 20 68 0 1", "glCallLists 1 GL_UNSIGNED_BYTE \"c\"",
                     "glRasterPos4i 20 84 0 1", "glCallLists 1 GL_UNSIGNED_BYTE \"d\"",
                     "glRasterPos4i 5 11 0 1", "glCallLists 18 GL_UNSIGNED_BYTE \"only -1 is special\"",
                     "glRasterPos4i 5 86 0 1", "glCallLists 0 GL_UNSIGNED_BYTE \"\""}));
    EXPECT_EQ(text.lastY, 70) << "an empty text still sets the line";
}

// Align 0 starts at x, 1 centres between x and right, 2 ends at right, and any other value prints
// nothing. The recorded widths are 3 for 'i' and 10 for the rest, so "abc" is 30 wide.
TEST_F(TextCalls, PrintAlignedPlacesTheLineByTheListFontsWidths) {
    struct Case {
        int x, right, align;
        std::string text;
        int expectedX; // of the raster position; INT32_MIN for nothing printed
    };
    const std::string i17(17, 'i'); // 17 x 3 = 51 pixels
    // Centring is (x + right) / 2 minus width / 2, each division cutting towards zero by itself;
    // the odd and negative cases tell that apart from a single division. Markers and their keys
    // take no width, not even a marker at the end or one whose key is 0xff, so these texts still
    // measure 30 and start at 70. A text wider than its space is not clamped and may start left of
    // x, as the -15 shows.
    const Case cases[] = {
        {30, 500, 0, "abc", 30},
        {0, 100, 2, "abc", 70},
        {0, 15, 2, "abc", -15},
        {0, 101, 1, i17, 25},    // 50 - 25
        {0, 100, 1, i17, 25},    // 50 - 25, where (100 - 51) / 2 would give 24
        {-10, 7, 1, "ab", -11},  // -3 / 2 = -1, then - 10
        {-10, 7, 1, "abi", -12}, // -1 - 23 / 2, where (-3 - 23) / 2 would give -13
        {0, 100, 2, "", 100},
        {0, 100, 2,
         "\xff"
         "1abc",
         70},
        {0, 100, 2, "abc\xff", 70},
        {0, 100, 2,
         "a\xff\xff"
         "bc",
         70},
        {0, 100, 3, "abc", INT32_MIN},
        {0, 100, -1, "abc", INT32_MIN},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << c.align << " \"" << c.text << "\"");
        glrecord::Clear();
        // The 999 has no effect on the expected position: the baseline stays at 20 + 16 whatever
        // is passed there.
        text.PrintAligned(c.x, 20, c.right, 999, c.align, "%s", c.text.c_str());
        if (c.expectedX == INT32_MIN) {
            EXPECT_TRUE(Texts().empty());
            continue;
        }
        EXPECT_EQ(Only({"glRasterPos4i"}),
                  (Calls{"glRasterPos4i " + std::to_string(c.expectedX) + " 36 0 1"}));
        // The widths were stored when the font was built. Asking again now would measure the font
        // the device context was given back, with 5 pixels for every glyph.
        EXPECT_TRUE(Only({"GetCharWidth32A"}).empty()) << "the device context holds another font";
    }

    // The formatted text is printed as it is, never read as a format again.
    glrecord::Clear();
    // If the finished text were used as a format once more, its %s and %n would read arguments
    // that do not exist.
    text.PrintAligned(0, 20, 100, 0, 0, "%s", "100% %s%n");
    text.PrintAligned(0, 20, 100, 0, 0, "%d%%", 50);
    EXPECT_EQ(Only({"glCallLists"}), (Calls{"glCallLists 9 GL_UNSIGNED_BYTE \"100% %s%n\"",
                                            "glCallLists 3 GL_UNSIGNED_BYTE \"50%\""}));

    glrecord::Clear();
    text.PrintAligned(0, 20, 100, 0, 0, nullptr);
    EXPECT_TRUE(Texts().empty());
}

// With no font built the widths and the height are all 0, so right alignment starts exactly at 100
// and the baseline equals the given y.
TEST_F(TextCalls, PrintAlignedBeforeAnyFontMeasuresNothing) {
    text.PrintAligned(0, 20, 100, 0, 2, "abc");
    EXPECT_EQ(Only({"glRasterPos4i"}), (Calls{"glRasterPos4i 100 20 0 1"}));
}

// The formatted text keeps at most 255 characters, and alignment measures what is left after the
// cut: 3000 - 255 x 10 = 450, not 3000 - 300 x 10 = 0.
TEST_F(TextCalls, LongTextIsCutAt255Characters) {
    Build();
    const std::string longText(300, 'a');
    text.Print(0, 0, "%s%s", longText.c_str(), longText.c_str());
    text.PrintAligned(0, 20, 3000, 0, 2, "%s", longText.c_str());
    // A colour code cut in two leaves its marker last, which is dropped.
    text.Print(0, 0,
               "%s\xff"
               "1",
               std::string(254, 'b').c_str());
    EXPECT_EQ(
        Only({"glCallLists", "glRasterPos4i", "glColor4f"}),
        (Calls{"glColor4f 1 1 1 1", "glRasterPos4i 0 16 0 1",
               "glCallLists 255 GL_UNSIGNED_BYTE \"" + std::string(255, 'a') + "\"", "glColor4f 1 1 1 1",
               "glRasterPos4i 450 36 0 1",
               "glCallLists 255 GL_UNSIGNED_BYTE \"" + std::string(255, 'a') + "\"", "glColor4f 1 1 1 1",
               "glRasterPos4i 0 16 0 1", "glCallLists 254 GL_UNSIGNED_BYTE \"" + std::string(254, 'b') + "\"",
               "glCallLists 0 GL_UNSIGNED_BYTE \"\""}));
}

// The height goes to CreateFontA negative, which asks for the character height and not the cell
// height, and bold becomes weight 700 instead of 400. The old font is selected back before the new
// one is deleted, since a font must not be deleted while a device context holds it. Both builds
// fill the same lists from 1000 on, so the second font replaces the first.
TEST_F(TextCalls, BuildFontMakesTheListsWithTheNewFontAndRestoresTheOld) {
    text.BuildFont("Arial", 16, true, false, false, false);
    text.BuildFont("Courier New", 20, false, true, true, true);
    EXPECT_EQ(Texts(),
              (Calls{"CreateFontA -16 0 0 0 700 0 0 0 0 4 0 4 0 Arial -> 0x100",
                     "SelectObject 0xdc 0x100 -> 0x1", "wglUseFontBitmapsA 0xdc 0 255 1000",
                     "GetCharWidth32A 0xdc 0 254", "SelectObject 0xdc 0x1 -> 0x100", "DeleteObject 0x100",
                     "CreateFontA -20 0 0 0 400 1 1 1 0 4 0 4 0 Courier New -> 0x101",
                     "SelectObject 0xdc 0x101 -> 0x1", "wglUseFontBitmapsA 0xdc 0 255 1000",
                     "GetCharWidth32A 0xdc 0 254", "SelectObject 0xdc 0x1 -> 0x101", "DeleteObject 0x101"}));
    EXPECT_EQ(text.fontHeight, 20);
    EXPECT_EQ(recording::fontsAlive, 0);
}

// When the lists cannot be made, the widths are not measured again, so they still fit the glyphs
// that will be drawn. "abc" stays 30 wide and starts at 70, while the baseline already uses the
// new height: 0 + 30.
TEST_F(TextCalls, FailedListsKeepTheOldWidthsButTakeTheNewHeight) {
    Build();
    recording::listsSucceed = false;
    text.BuildFont("Arial", 30, true, false, false, false);
    EXPECT_TRUE(Only({"GetCharWidth32A"}).empty());
    EXPECT_EQ(text.fontHeight, 30);
    glrecord::Clear();
    text.PrintAligned(0, 0, 100, 0, 2, "abc");
    EXPECT_EQ(Only({"glRasterPos4i"}), (Calls{"glRasterPos4i 70 30 0 1"}))
        << "the lists still hold the old font";
}

// Each listing is a registration of the file's bytes of its own; a file that does not pass the gate,
// or is no font, is listed but never registered, so there is nothing of it to remove.
TEST_F(TextCalls, FontFilesAreListedAsGivenAndRemovedInOrder) {
    const std::string font = folder + "/true.ttf";
    // The length is given because the bytes begin with a zero, where a plain literal would end.
    std::ofstream(font, std::ios::binary) << std::string("\0\1\0\0\r\n\x1a", 7);
    const std::string notAFont = folder + "/font.ttf";
    EXPECT_TRUE(text.AddFontFile(font));
    EXPECT_TRUE(text.AddFontFile(font));
    EXPECT_FALSE(text.AddFontFile("missing.ttf"));
    EXPECT_FALSE(text.AddFontFile(notAFont));
    // The list holds what was asked for, failures and duplicates included, in the order of the
    // calls.
    EXPECT_EQ(text.fontFiles, (Calls{font, font, "missing.ttf", notAFont}));
    text.RemoveFontFiles();
    // The first call emptied the list, so the second must add nothing to the stream.
    text.RemoveFontFiles();
    // The bytes as they are: a CR LF and a Ctrl-Z are no line end or end of file in a font.
    EXPECT_EQ(Texts(), (Calls{"AddFontMemResourceEx 7 -> 0x200", "AddFontMemResourceEx 7 -> 0x201",
                              "AddFontMemResourceEx 10 -> 0", "RemoveFontMemResourceEx 0x200",
                              "RemoveFontMemResourceEx 0x201"}));
    EXPECT_TRUE(text.fontFiles.empty());
    std::remove(font.c_str());
}

// Only a regular file of at most 256 MiB is read and its bytes handed to the system's font code; the
// rest fail at once with the reason.
TEST_F(TextCalls, FontFilesPassTheRegularFileGateFirst) {
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    const std::string fifo = folder + "/fifo.ttf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = folder + "/loop.ttf";
    // A link to itself can never be resolved, so opening it fails with the system's own message.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const std::string largest = folder + "/largest.ttf", tooLarge = folder + "/too-large.ttf";
    // One file of exactly the limit and one a single byte over it, to pin down which side the
    // limit itself falls on.
    for (const auto& [name, size] :
         {std::pair{largest, 256ll << 20}, std::pair{tooLarge, (256ll << 20) + 1}}) {
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // Sets the size without writing data, so on most file systems these files take up hardly
        // any disk space.
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }
    // handedOn tells whether the file got as far as the registration call. The file at the limit
    // does and is refused there because its zeros are no font, while the larger one is stopped
    // before.
    const struct {
        std::string file;
        const char* reason;
        bool handedOn;
    } cases[] = {
        {folder + "/font.ttf", "Not a font file that can be registered", true},
        {largest, "Not a font file that can be registered", true},
        {tooLarge, "File too large for a font (over 256 MiB)", false},
        {fifo, "Not a regular file", false},
        {folder, "Is a directory", false},
        {"/dev/zero", "Not a regular file", false},
        {loop, "Too many levels of symbolic links", false},
        {folder + "/missing.ttf", "No such file or directory", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        glrecord::Clear();
        EXPECT_FALSE(text.AddFontFile(c.file));
        EXPECT_STREQ(text.FontFileError(), c.reason);
        // A file that is handed on leaves exactly one recorded call, the failed registration; a
        // rejected one leaves none.
        EXPECT_EQ(Texts().size(), c.handedOn ? 1u : 0u);
    }
    EXPECT_EQ(text.fontFiles.size(), std::size(cases));
    // All four have to go before TearDown, whose rmdir needs an empty folder.
    std::remove(largest.c_str());
    std::remove(tooLarge.c_str());
    std::remove(fifo.c_str());
    std::remove(loop.c_str());
}

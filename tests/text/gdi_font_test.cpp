// The layer's GDI font operations: registration with fontconfig, font resolution and selection, glyph
// widths, and bitmap display lists drawn into a real GL context and read back.
// gtest comes before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "platform/linux/x11_internal.h"
#include "tests/support/gl_window.h"
#include "tests/support/sanitized.h"
#include "tests/support/stalling_fs.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The tests reach the fonts through the GDI calls and check them in three ways: the set of
// registered files, the table of glyph widths, and pixels read back from a GL window.
// Registrations belong to the process and not to a test, so each registration test removes what it
// added and ends by expecting an empty set, since the others compare the whole set and not just
// their own entry.
const char* const dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const liberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Being a set, this hides duplicates: how often a file was registered shows only in how many
// removals succeed. It also means that two entries are counted as two only when their names
// differ.
std::set<std::string> ApplicationFontFiles() {
    const std::vector<std::string> fonts = x11RegisteredFonts();
    return {fonts.begin(), fonts.end()};
}

// The stream buffer iterators take the bytes as they are, whitespace and zeros included. A file
// that cannot be opened gives an empty vector and no error, so a caller that relies on the
// contents has to check for that.
std::vector<unsigned char> Bytes(const char* file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A negative height asks for the em height and a positive one for the cell height. The caller owns
// the font and has to delete it.
HFONT MakeFont(int height, int weight, const char* face, bool italic = false) {
    return CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face);
}

// Both ends of the range count, so 0 to 255 fills 256 entries. The -1 they start with keeps an
// entry that the call never wrote apart from a width of 0.
std::vector<int> Widths(HDC dc) {
    std::vector<int> widths(256, -1);
    EXPECT_TRUE(GetCharWidth32A(dc, 0, 255, widths.data()));
    return widths;
}

// Measures on a device context of its own, so neither a window nor a GL context is needed. The
// earlier font is selected again before returning, which leaves the caller free to delete the one
// measured.
std::vector<int> WidthsOf(HFONT font) {
    HDC__ dc;
    HGDIOBJ previous = SelectObject(&dc, font);
    std::vector<int> widths = Widths(&dc);
    SelectObject(&dc, previous);
    return widths;
}

} // namespace

// Registrations are counted per file: DejaVu stands at 2 and Liberation at 1. The first removal
// takes DejaVu to 1 and it stays listed, the second takes it to 0 and it goes, and a third is
// refused without touching Liberation's count.
TEST(FontRegistration, CountsEachFileAndRemovalKeepsTheOthers) {
    ASSERT_EQ(AddFontResourceA(dejaVu), 1);
    ASSERT_EQ(AddFontResourceA(dejaVu), 1);
    ASSERT_EQ(AddFontResourceA(liberation), 1);
    EXPECT_EQ(ApplicationFontFiles(), (std::set<std::string>{dejaVu, liberation}));

    EXPECT_TRUE(RemoveFontResourceA(dejaVu));
    EXPECT_EQ(ApplicationFontFiles(), (std::set<std::string>{dejaVu, liberation})) << "one count is left";
    EXPECT_TRUE(RemoveFontResourceA(dejaVu));
    EXPECT_EQ(ApplicationFontFiles(), (std::set<std::string>{liberation}));
    EXPECT_FALSE(RemoveFontResourceA(dejaVu));

    EXPECT_TRUE(RemoveFontResourceA(liberation));
    EXPECT_TRUE(ApplicationFontFiles().empty());
}

TEST(FontRegistration, RelativePathsNameTheSameFile) {
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(dejaVu).parent_path());
    // From here to the end the checks are EXPECT and not ASSERT: a fatal one would return before
    // the working directory, which the whole process shares, is put back. The file is added by its
    // bare name and removed by its full path, so both have to lead to the same entry.
    EXPECT_EQ(AddFontResourceA("DejaVuSans.ttf"), 1);
    EXPECT_EQ(ApplicationFontFiles(), (std::set<std::string>{dejaVu}));
    EXPECT_TRUE(RemoveFontResourceA(dejaVu));
    EXPECT_TRUE(ApplicationFontFiles().empty());
    std::filesystem::current_path(cwd);
}

TEST(FontRegistration, MissingOrUnreadableFilesAddNothing) {
    std::string notAFont = testing::TempDir() + "not-a-font.ttf";
    FILE* file = std::fopen(notAFont.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("plain text, no font here\n", file);
    std::fclose(file);

    // A FIFO without a writer is turned down at once: FreeType would wait in open() for one.
    std::string fifo = testing::TempDir() + "fifo.ttf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // In order: no such file, a regular file that is no font, a FIFO, a device whose contents
    // never end, an empty name and a null one. None may be registered, so removing it has to fail
    // as well.
    for (const char* name : {"/nonexistent/AFTED___.TTF", notAFont.c_str(), fifo.c_str(), "/dev/zero", "",
                             static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(AddFontResourceA(name), 0) << (name ? name : "(null)");
        EXPECT_FALSE(RemoveFontResourceA(name)) << (name ? name : "(null)");
    }
    EXPECT_TRUE(ApplicationFontFiles().empty());
    std::remove(notAFont.c_str());
    std::remove(fifo.c_str());
}

// The file is opened once, by the gate, and read whole from there: on a share whose second open of it
// would stall for good, the registration and fonts made after it end at once.
TEST(FontRegistration, AFileIsReadFromTheOneOpenThatCheckedIt) {
    const std::vector<unsigned char> font = Bytes(dejaVu);
    testx::StallingFs share;
    ASSERT_TRUE(
        share.Mount({{"font.ttf", std::string(font.begin(), font.end()), testx::StallingFile::AtOpen, 1}}))
        << share.Error();
    const std::string path = share.Path() + "/font.ttf";
    HFONT made = nullptr;
    // The calls run on another thread so that the wait for them can be bounded; on this one, a
    // stalled open would hang the test itself.
    auto added = std::async(std::launch::async, [&] {
        const int faces = AddFontResourceA(path.c_str());
        made = MakeFont(-16, FW_NORMAL, "DejaVu Sans");
        return faces;
    });
    const bool ended = added.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The share is released before get(), which blocks until the task has ended; a task still
    // stalled in an open would otherwise keep the test there. The worker writes `made`, so it is
    // read only after get() has returned.
    share.Release();
    EXPECT_TRUE(ended) << "the file was opened again";
    EXPECT_EQ(added.get(), 1);
    EXPECT_EQ(share.StalledEver(), 0);
    EXPECT_EQ(ApplicationFontFiles(), (std::set<std::string>{path}));
    EXPECT_TRUE(RemoveFontResourceA(path.c_str()));
    EXPECT_TRUE(ApplicationFontFiles().empty());
    // The font was made while the file was registered and has to go on giving widths after the
    // removal.
    EXPECT_GT(WidthsOf(made)['H'], 0);
    EXPECT_TRUE(DeleteObject(made));
}

// Each registration of font memory is one of its own, removed by its handle.
TEST(FontRegistration, FontMemoryIsRegisteredUntilItsHandleIsRemoved) {
    std::vector<unsigned char> font = Bytes(liberation);
    ASSERT_FALSE(font.empty());
    DWORD fonts = 0;
    HANDLE first = AddFontMemResourceEx(font.data(), static_cast<DWORD>(font.size()), nullptr, &fonts);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fonts, 1u);
    HANDLE second = AddFontMemResourceEx(font.data(), static_cast<DWORD>(font.size()), nullptr, &fonts);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The same bytes were registered twice, and the set holds two entries only because each
    // registration has a name of its own. Removing the first handle has to leave the second one
    // valid.
    EXPECT_EQ(ApplicationFontFiles().size(), 2u);
    EXPECT_TRUE(RemoveFontMemResourceEx(first));
    EXPECT_FALSE(RemoveFontMemResourceEx(first));
    EXPECT_TRUE(RemoveFontMemResourceEx(second));
    EXPECT_TRUE(ApplicationFontFiles().empty());

    unsigned char text[] = "plain text, no font here";
    // The 7 is a marker: a refused call must leave the count as it was. The refusals are bytes
    // without a font, null data, a size of zero and a null count pointer.
    fonts = 7;
    EXPECT_EQ(AddFontMemResourceEx(text, sizeof text, nullptr, &fonts), nullptr);
    EXPECT_EQ(AddFontMemResourceEx(nullptr, 100, nullptr, &fonts), nullptr);
    EXPECT_EQ(AddFontMemResourceEx(text, 0, nullptr, &fonts), nullptr);
    EXPECT_EQ(AddFontMemResourceEx(text, sizeof text, nullptr, nullptr), nullptr);
    EXPECT_EQ(fonts, 7u);
    EXPECT_TRUE(ApplicationFontFiles().empty());
}

// Memory running out while a font is registered fails the call, as the system's does, rather than
// ending the process: in a child whose address space is kept below what a copy of the bytes needs.
TEST(FontRegistration, FontMemoryThatCannotBeCopiedFailsTheCall) {
#ifdef PELLUCOR_SANITIZED
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
#else
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    const auto registerUnderALimit = [] {
        std::vector<unsigned char> font = Bytes(liberation);
        // The buffer grows to 256 MiB before the limit is set, as growing it afterwards would
        // itself run out of memory.
        font.resize(std::size_t{256} << 20);
        unsigned long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%lu", &pages) != 1) {
            std::_Exit(2);
        }
        std::fclose(statm);
        // The first number in statm is the address space in use, in pages. The limit leaves 64 MiB
        // above it: enough for small allocations, too little for a second 256 MiB.
        const rlimit limit = {pages * 4096 + (std::size_t{64} << 20), RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        DWORD fonts = 0;
        // Exit code 0 means the call returned null as expected, 1 that it registered the font, and
        // 2 above that the memory use could not be read. An exception that escaped the call would
        // end the child by a signal, which does not match code 0 either.
        std::_Exit(AddFontMemResourceEx(font.data(), static_cast<DWORD>(font.size()), nullptr, &fonts) ? 1
                                                                                                       : 0);
    };
    EXPECT_EXIT(registerUnderALimit(), testing::ExitedWithCode(0), "");
#endif
}

// Widths are the observable identity of a font here: Arial's metric-compatible stand-in has Arial's widths.
TEST(FontResolution, ArialResolvesToItsMetricCompatibleFamilyByWeight) {
    HFONT arialBold = MakeFont(-16, FW_BOLD, "Arial");
    HFONT liberationBold = MakeFont(-16, FW_BOLD, "Liberation Sans");
    HFONT arialRegular = MakeFont(-16, FW_NORMAL, "Arial");
    HFONT dejaVuBold = MakeFont(-16, FW_BOLD, "DejaVu Sans");
    ASSERT_TRUE(arialBold && liberationBold && arialRegular && dejaVuBold);

    // Equal widths show that Arial leads to Liberation Sans; the two unequal ones rule out that
    // the weight was ignored or that a general fallback font was taken.
    std::vector<int> bold = WidthsOf(arialBold);
    EXPECT_EQ(bold, WidthsOf(liberationBold));
    EXPECT_NE(bold, WidthsOf(arialRegular));
    EXPECT_NE(bold, WidthsOf(dejaVuBold));
    // Arial Bold's advances at a 16-pixel em.
    EXPECT_EQ(bold['H'], 12);
    EXPECT_EQ(bold['a'], 9);
    EXPECT_EQ(bold[' '], 4);
    EXPECT_EQ(bold['0'], 9);
    EXPECT_EQ(bold[':'], 6);

    // A positive height is the cell height, so the same 16 gives a smaller em.
    HFONT cell16 = MakeFont(16, FW_BOLD, "Arial");
    EXPECT_LT(WidthsOf(cell16)['H'], bold['H']);

    for (HFONT font : {arialBold, liberationBold, arialRegular, dejaVuBold, cell16}) {
        EXPECT_TRUE(DeleteObject(font));
    }
}

TEST(FontSelection, DeviceContextKeepsItsOwnDefaultFont) {
    HDC__ dc;
    std::vector<int> defaultWidths = Widths(&dc);
    EXPECT_GT(defaultWidths['H'], 0);

    HFONT font = MakeFont(-30, FW_BOLD, "Arial");
    ASSERT_NE(font, nullptr);
    // The default font has a handle although the context's own field is null while it is in use;
    // selecting that handle again sets the field back to null, as checked below.
    HGDIOBJ previous = SelectObject(&dc, font);
    ASSERT_NE(previous, nullptr);
    EXPECT_NE(previous, font);
    EXPECT_GT(Widths(&dc)['H'], defaultWidths['H']);
    EXPECT_FALSE(DeleteObject(font)) << "a selected font is not deleted";

    EXPECT_EQ(SelectObject(&dc, previous), font);
    EXPECT_EQ(dc.font, nullptr);
    EXPECT_EQ(Widths(&dc), defaultWidths);

    // Each device context has the same default until something else is selected.
    HDC__ other;
    EXPECT_EQ(SelectObject(&other, previous), previous);

    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(SelectObject(&dc, font), nullptr) << "a deleted font cannot be selected";
    EXPECT_EQ(SelectObject(nullptr, previous), nullptr);
    // Deleting the stock font reports success but must change nothing, which the widths compared
    // on the next line show.
    EXPECT_TRUE(DeleteObject(previous)) << "the default font is a stock object";
    EXPECT_EQ(Widths(&dc), defaultWidths);

    int width = 0;
    EXPECT_FALSE(GetCharWidth32A(nullptr, 'H', 'H', &width));
    EXPECT_FALSE(GetCharWidth32A(&dc, 'H', 'H', nullptr));
    // A range whose first character lies after its last is refused.
    EXPECT_FALSE(GetCharWidth32A(&dc, 'b', 'a', &width));
}

// A plain test and not one of the fixture's, whose window would bring a GL context. The first call
// passes a usable device context, so the lack of a GL context is what makes it fail.
TEST(FontBitmaps, FailWithoutACurrentContext) {
    HDC__ dc;
    EXPECT_FALSE(wglUseFontBitmapsA(&dc, 0, 255, 1000));
    EXPECT_FALSE(wglUseFontBitmapsA(nullptr, 0, 255, 1000));
}

// Each test gets a GL window and a device context with bold 16-pixel Arial selected. The tests
// build their lists from number 1000 on, draw in red on black, and judge the result by the pixels
// read back.
class FontBitmapsDrawn : public testing::Test {
  protected:
    static constexpr int width = 320;
    static constexpr int height = 80;

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        font = MakeFont(-16, FW_BOLD, "Arial");
        ASSERT_NE(font, nullptr);
        previous = SelectObject(&dc, font);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Bottom and top are swapped, so y grows downwards and one unit is one pixel, as in the
        // rows that Ink() walks. A baseline at y 36 is thus the edge between rows 35 and 36.
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        // The font has to be deselected first, because DeleteObject refuses one that is still
        // selected.
        SelectObject(&dc, previous);
        DeleteObject(font);
    }

    // The glyph's ink box (left, top, right, bottom, inclusive) after drawing it at the raster position.
    struct Box {
        // The first ink pixel replaces all four starting values. Without ink, `right` stays at -1,
        // which is what empty() tests.
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        bool empty() const { return right < 0; }
    };
    Box Ink() {
        std::vector<uint32_t> pixels = window.ReadPixels();
        Box box;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t p = testx::PixelAt(pixels, width, x, y);
                if (p != 0) {
                    EXPECT_EQ(p, 0xFF0000u) << "one-bit glyphs have no blended edge, at " << x << "," << y;
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        }
        return box;
    }
    Box Draw(unsigned char code, int x, int baseline) {
        glClear(GL_COLOR_BUFFER_BIT);
        // The colour has to be set before the raster position: glRasterPos stores the current
        // colour with the position, and bitmaps are drawn in that stored one.
        glColor3f(1, 0, 0);
        glRasterPos2i(x, baseline);
        glCallList(1000 + code);
        return Ink();
    }
    std::vector<uint32_t> DrawText(const char* text) {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
        glRasterPos2i(20, 36);
        // Each byte is added to the list base, so 'H' (72) calls list 1072, and each list leaves
        // the pen where the next glyph starts. The base stays set afterwards, which does not
        // disturb Draw(), since glCallList ignores it.
        glListBase(1000);
        glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
        return window.ReadPixels();
    }
    float RasterX() {
        float pos[4] = {};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
        return pos[0];
    }

    testx::GlWindow window{width, height};
    HDC__ dc;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
};

TEST_F(FontBitmapsDrawn, CompileWithTheirOwnUnpackStateAndRestoreTheCallers) {
    // The count of 255 from code 0 makes lists 1000 to 1254, so code 255 has none.
    ASSERT_TRUE(wglUseFontBitmapsA(&dc, 0, 255, 1000));
    const char* text = "Hg@Wa";
    std::vector<uint32_t> plain = DrawText(text);

    // An odd unpack state from the caller neither spoils the glyphs nor comes back changed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
    // The bitmaps go through the unpack state while a list is compiled, not when it is called. The
    // lists therefore have to be built again under the odd state for the comparison with `plain`
    // to mean anything.
    ASSERT_TRUE(wglUseFontBitmapsA(&dc, 0, 255, 1000));
    GLint alignment = 0, rowLength = 0, lsbFirst = 0, skipRows = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(rowLength, 7);
    EXPECT_EQ(lsbFirst, GL_TRUE);
    EXPECT_EQ(skipRows, 2);
    EXPECT_TRUE(DrawText(text) == plain);
}

TEST_F(FontBitmapsDrawn, GlyphsSitOnTheRasterPositionAndAdvanceByTheirWidth) {
    ASSERT_TRUE(wglUseFontBitmapsA(&dc, 0, 255, 1000));
    Box h = Draw('H', 20, 36);
    EXPECT_EQ(h.bottom, 35) << "the baseline is the bottom edge of 'H'";
    EXPECT_GE(h.left, 20);
    EXPECT_LE(h.left, 22);
    // Two stems, so the top row has two runs of ink.
    std::vector<uint32_t> pixels = window.ReadPixels();
    int runs = 0;
    for (int x = h.left; x <= h.right + 1; ++x) {
        // Counts the columns where ink starts, that is, a lit pixel with a dark one to its left.
        // Ink in columns 21 to 23 and 28 to 30 would count at 21 and at 28, giving 2.
        runs +=
            testx::PixelAt(pixels, width, x, h.top) != 0 && testx::PixelAt(pixels, width, x - 1, h.top) == 0;
    }
    EXPECT_EQ(runs, 2);
    EXPECT_GE(h.bottom - h.top + 1, 11) << "a 16-pixel em gives Arial's cap height of about 11.5 pixels";
    EXPECT_LE(h.bottom - h.top + 1, 12);
    EXPECT_GT(Draw('g', 20, 36).bottom, 36) << "descenders go below the baseline";
    EXPECT_TRUE(Draw(' ', 20, 36).empty());

    // Every list advances by its character's width, missing glyphs and the space included.
    std::vector<int> widths = Widths(&dc);
    // Stops before 255, which has a width but no list. The pen is set back for each code, so every
    // difference is the advance of a single list.
    for (int code = 0; code < 255; ++code) {
        glRasterPos2i(20, 36);
        float start = RasterX();
        glCallList(1000 + code);
        EXPECT_EQ(RasterX() - start, static_cast<float>(widths[code])) << "code " << code;
        EXPECT_GT(widths[code], 0) << "code " << code;
    }
}

TEST_F(FontBitmapsDrawn, BytesMapThroughWindows1252) {
    ASSERT_TRUE(wglUseFontBitmapsA(&dc, 0, 255, 1000));
    Box euro = Draw(0x80, 20, 36);
    Box unassigned = Draw(0x81, 20, 36);
    Box yDiaeresis = Draw(0x9F, 20, 36);
    Box y = Draw('Y', 20, 36);
    ASSERT_FALSE(euro.empty());
    ASSERT_FALSE(yDiaeresis.empty());
    EXPECT_LT(yDiaeresis.top, y.top) << "0x9F is a Y with diaeresis";
    EXPECT_EQ(yDiaeresis.bottom, y.bottom);
    // 0x81 has no character and stands for the missing glyph here. Both were drawn at the same
    // point, so one differing edge is enough to tell them apart.
    EXPECT_FALSE(euro.left == unassigned.left && euro.top == unassigned.top && euro.right == unassigned.right)
        << "0x80 is the euro sign, not the missing glyph";
}

TEST_F(FontBitmapsDrawn, ItalicFontsSlant) {
    ASSERT_TRUE(wglUseFontBitmapsA(&dc, 0, 255, 1000));
    Box upright = Draw('l', 20, 36);
    HFONT italic = MakeFont(-16, FW_BOLD, "Arial", true);
    ASSERT_NE(italic, nullptr);
    SelectObject(&dc, italic);
    ASSERT_TRUE(wglUseFontBitmapsA(&dc, 0, 255, 1000));
    // The italic lists have replaced the upright ones under the same numbers and hold their own
    // bitmaps, so the italic font can be deselected and deleted before they are drawn.
    SelectObject(&dc, font);
    EXPECT_TRUE(DeleteObject(italic));
    Box slanted = Draw('l', 20, 36);
    // The left side is one less than the slanted glyph's width, and the right side is the full
    // upright width. An upright 'l' 3 pixels wide therefore asks for a slanted one of at least 5.
    EXPECT_GT(slanted.right - slanted.left, upright.right - upright.left + 1);
    EXPECT_EQ(slanted.bottom, upright.bottom);
}

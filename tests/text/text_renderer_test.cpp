// The text renderer drawing into a real window of the layer under Xvfb, checked by the pixels read back:
// baseline and start, colour codes, the demo's alpha test, line advance, alignment and font files.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/fifo_swapper.h"
#include "tests/support/layer_window.h"
#include "tests/support/x_driver.h"
#include "text/text_renderer.h"

// Xlib's macros would clash with GoogleTest's names: X headers come last.
#include "platform/linux/x11_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

namespace {

constexpr int width = 800;
constexpr int height = 600;
constexpr uint32_t red = 0xFF0000, green = 0x00FF00, grey = 0x808080;

class ViewEngine : public Engine {
  protected:
    // The viewport covers the window one to one, so text coordinates and pixel positions agree.
    void OnInit() override { glViewport(0, 0, width, height); }
};

// Pixels of the back buffer as 0xRRGGBB, rows from the top.
struct Picture {
    // Row after row without gaps, so the pixel at x, y has the index y * width + x.
    std::vector<uint32_t> pixels;

    static Picture Read() {
        // Waits until the drawing is done, then reads the back buffer, because these tests never
        // swap.
        glFinish();
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Picture picture;
        picture.pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // GL returns the bottom row first, so picture row 0 comes from row 599 of the
                // data.
                const unsigned char* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                // Alpha is dropped, which lets a pixel be compared directly with a 0xRRGGBB
                // constant.
                picture.pixels[static_cast<size_t>(y) * width + x] =
                    (uint32_t{p[0]} << 16) | (p[1] << 8) | p[2];
            }
        }
        return picture;
    }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The box of pixels of one colour (or, with `any`, of every colour but the background).
struct Box {
    // The edges start inside out, so the first pixel found sets all four through min and max. With
    // none found, right stays -1 and the box counts as empty.
    int left = width, top = height, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};
// Both top and bottom are included in the search. With `any` set, colour is the background and
// each pixel that differs from it counts as ink.
Box InkOf(const Picture& picture, uint32_t colour, bool any = false, int top = 0, int bottom = height - 1) {
    Box box;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = picture.At(x, y);
            if (any ? p != colour : p == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}
Box Drawn(const Picture& picture, uint32_t background = 0) {
    return InkOf(picture, background, true);
}

// Measures whatever font the device context holds at the moment, so a caller after another font
// has to select it first.
std::vector<int> WidthsOf(HDC dc) {
    std::vector<int> widths(255);
    GetCharWidth32A(dc, 0, 254, widths.data());
    return widths;
}

// Opens a real window for each test, with the engine's context on it and a black back buffer. The
// order matters: Clear makes GL calls and needs the context that Create sets up.
class TextRendererTest : public testing::Test {
  protected:
    void SetUp() override {
        window = testx::MakeLayerWindow("text", width, height);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(engine.Create(window));
        text.SetEngine(&engine);
        Clear(0);
    }
    void TearDown() override {
        // The context goes before the window it draws into.
        engine.ReleaseContext();
        DestroyWindow(window);
    }
    void Clear(uint32_t colour) {
        // Splits 0xRRGGBB into the 0 to 1 range that GL takes, so that grey reads back as 0x808080
        // and can be compared exactly.
        glClearColor((colour >> 16) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                     1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void BuildDemoFont() { text.BuildFont("Arial", 16, true, false, false, false); }

    HWND window = nullptr;
    ViewEngine engine;
    TextRenderer text;
};

} // namespace

// The top of 20 plus the font height of 16 puts the baseline at 36. That is the edge below the
// capitals, so their last row of pixels is 35.
TEST_F(TextRendererTest, LineAt20x20HasItsBaselineAt36AndStartsAt20) {
    text.Print(20, 20, "HELLO");
    EXPECT_TRUE(Drawn(Picture::Read()).empty()) << "no font built yet";

    std::vector<int> ownWidths = WidthsOf(engine.GetDC());
    // A larger font is built first, so the height checks at the end show that a second build
    // replaces its glyphs: capitals of a 30-pixel font would be well over 12 rows high.
    text.BuildFont("Arial", 30, false, true, false, false);
    BuildDemoFont();
    EXPECT_EQ(text.fontHeight, 16);
    EXPECT_EQ(WidthsOf(engine.GetDC()), ownWidths) << "the device context keeps its own font";

    text.Print(20, 20, "HELLO");
    Box ink = Drawn(Picture::Read());
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(ink.bottom, 35) << "the baseline is the bottom edge of the capitals";
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.left, 22) << "'H' starts after its small side bearing";
    EXPECT_GE(ink.bottom - ink.top + 1, 11) << "the second font replaced the 30-pixel one";
    EXPECT_LE(ink.bottom - ink.top + 1, 12);
}

TEST_F(TextRendererTest, ColourCodesColourTheirRunsAndTheColourCarriesOver) {
    BuildDemoFont();
    text.SetColour('1', Colour(1, 0, 0));
    text.SetColour('2', Colour(0, 1, 0));
    // The codes stand in the format itself and pass through formatting unchanged: "FPS: " comes
    // out red and "59.94" green.
    text.Print(20, 20,
               "\xff"
               "1FPS: \xff"
               "2%.2f",
               59.94);
    text.Print(20, -1, "HHH");
    Picture picture = Picture::Read();

    // Rows 20 to 39 hold the first line alone. The second has its baseline at 52 and capitals of
    // at most 12 rows, so its ink starts at row 40 or below.
    Box label = InkOf(picture, red, false, 20, 39);
    Box number = InkOf(picture, green, false, 20, 39);
    ASSERT_FALSE(label.empty());
    ASSERT_FALSE(number.empty());
    EXPECT_LT(label.right, number.left) << "the label is red, the number after it green";
    EXPECT_EQ(label.bottom, 35);
    EXPECT_EQ(number.bottom, 35) << "the re-latched pen keeps the baseline";
    Box all = Drawn(picture);
    EXPECT_EQ(all.right, number.right);
    EXPECT_EQ(all.left, label.left) << "nothing but red and green is drawn";

    // Compares the box of all ink in the second line with that of its green ink; equal sides mean
    // no other colour reaches further left or right.
    Box nextLine = InkOf(picture, 0, true, 40, height - 1);
    Box nextGreen = InkOf(picture, green, false, 40, height - 1);
    ASSERT_FALSE(nextLine.empty());
    EXPECT_EQ(nextLine.bottom, 51);
    EXPECT_TRUE(nextGreen.left == nextLine.left && nextGreen.right == nextLine.right)
        << "a line without codes keeps the previous colour";
}

// A key that was never set gives the colour 0 0 0 0. Its alpha of 0 is not greater than 0.4, so
// the alpha test drops every pixel of the glyphs.
TEST_F(TextRendererTest, UnsetKeyDrawsNothingUnderTheDemosAlphaTest) {
    BuildDemoFont();
    text.SetColour('1', Colour(1, 0, 0));
    // On grey, black glyphs would show up too; on the usual black background the check could not
    // fail.
    Clear(grey);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.4f);
    text.Print(20, 20,
               "\xff"
               "9HHH");
    EXPECT_TRUE(Drawn(Picture::Read(), grey).empty());

    text.Print(20, -1,
               "\xff"
               "1HHH");
    EXPECT_FALSE(InkOf(Picture::Read(), red).empty()) << "a set key passes the alpha test";

    glDisable(GL_ALPHA_TEST);
    Clear(grey);
    // The same text again with the test off. Blending is not enabled, so the zero alpha has no
    // effect and the glyphs are painted in plain black.
    text.Print(20, 20,
               "\xff"
               "9HHH");
    EXPECT_FALSE(InkOf(Picture::Read(), 0).empty()) << "without the alpha test the glyphs are there, black";
}

TEST_F(TextRendererTest, LinesWithMinusOneAdvanceByTheFontHeight) {
    BuildDemoFont();
    text.Print(20, 20, "H");
    text.Print(20, -1, "H");
    text.Print(20, -1, "H");
    text.Print(20, -1, "H");
    Picture picture = Picture::Read();
    // Each line owns a band of 16 rows, 20 to 35 for the first and 68 to 83 for the last. The 'H'
    // must end on the band's last row and leave its first row free.
    for (int top : {20, 36, 52, 68}) {
        Box line = InkOf(picture, 0, true, top, top + 15);
        EXPECT_EQ(line.bottom, top + 15) << "line at " << top;
        EXPECT_GT(line.top, top) << "line at " << top;
    }
    EXPECT_TRUE(InkOf(picture, 0, true, 84, height - 1).empty());
}

TEST_F(TextRendererTest, PrintAlignedPlacesTheTextByTheBuiltFontsWidths) {
    BuildDemoFont();
    text.SetColour('1', Colour(1, 0, 0));
    // Measures the text without the renderer's help, with a font made to match the demo font. It
    // is selected only for the measuring, then the device context gets its own font back before
    // this one is deleted.
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ own = SelectObject(engine.GetDC(), font);
    std::vector<int> widths = WidthsOf(engine.GetDC());
    SelectObject(engine.GetDC(), own);
    DeleteObject(font);
    const char* shown = "HELLO, WORLD";
    int total = 0;
    for (const char* p = shown; *p; ++p) {
        // The cast keeps the index from going negative where char is signed.
        total += widths[static_cast<unsigned char>(*p)];
    }

    text.PrintAligned(100, 20, 700, 0, 0,
                      "\xff"
                      "1%s",
                      shown);
    Box left = InkOf(Picture::Read(), red);
    ASSERT_FALSE(left.empty());
    // The ink of the 'H' starts a little right of the pen. This gap is the same wherever the text
    // is placed, so it turns an expected pen position into an expected ink position.
    const int bearing = left.left - 100;

    struct Case {
        int align;
        int start;
    };
    // The centre is 400 minus half the width, with the two halves divided separately as the
    // renderer does it. Right alignment starts at 700 - total.
    for (Case c : {Case{1, (100 + 700) / 2 - total / 2}, Case{2, 700 - total}}) {
        Clear(0);
        text.PrintAligned(100, 20, 700, 0, c.align,
                          "\xff"
                          "1%s",
                          shown);
        Box ink = InkOf(Picture::Read(), red);
        EXPECT_EQ(ink.left, c.start + bearing) << "align " << c.align;
        // The same ink width as in the left-aligned picture shows that the whole text was drawn,
        // with the glyphs spaced alike.
        EXPECT_EQ(ink.right - ink.left, left.right - left.left) << "align " << c.align;
    }

    Clear(0);
    text.PrintAligned(100, 20, 700, 0, 3, "%s", shown);
    EXPECT_TRUE(Drawn(Picture::Read()).empty()) << "align 3 prints nothing";
}

// The same file listed twice counts as two registrations, while the path that does not exist stays
// in the list but registers nothing. The test needs the DejaVu font installed at this path.
TEST_F(TextRendererTest, FontFilesStayRegisteredPerListing) {
    const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    auto registered = [] { return x11RegisteredFonts().size(); };
    text.AddFontFile(file);
    text.AddFontFile(file);
    text.AddFontFile("/nonexistent/AFTED___.TTF");
    EXPECT_EQ(text.fontFiles, (std::vector<std::string>{file, file, "/nonexistent/AFTED___.TTF"}));
    EXPECT_EQ(registered(), 2u) << "each listing registers the file's bytes";
    text.RemoveFontFiles();
    EXPECT_TRUE(text.fontFiles.empty());
    EXPECT_EQ(registered(), 0u) << "both registrations were removed";
}

namespace {

// A rename loop swaps the font file for a FIFO and back while it is added and removed again, 100
// times: the gate and the registration read the one file that was opened, so no round waits for the
// FIFO's writer. Whether a round finds the font or the FIFO is the loop's luck.
TEST_F(TextRendererTest, AFontFileSwappedForAFifoNeverHoldsTheRegistration) {
    testx::TempDir folder;
    ASSERT_TRUE(folder.Copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "AFTED___.TTF"));
    const std::string font = folder.path() + "/AFTED___.TTF";
    // Written by the adding thread. The totals are printed after the future has reported ready,
    // when that thread no longer changes them.
    int registered = 0, rounds = 0;
    {
        // Declared before the future, so it is destroyed after it and can still free a waiting
        // reader for as long as the thread runs.
        testx::FifoSwapper swapper(font);
        ASSERT_TRUE(swapper.ok());
        // The launch policy forces a thread of its own. A deferred task would never report ready,
        // and the loop below would not end.
        auto adding = std::async(std::launch::async, [&] {
            for (; rounds < 100; ++rounds) {
                registered += text.AddFontFile(font) ? 1 : 0;
                // Empties the list in every round, so a round that found the font leaves no
                // registration to the next.
                text.RemoveFontFiles();
            }
        });
        const bool ended = adding.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "round " << rounds << " waits for the FIFO's writer";
        // Reached with work left only when a round hangs. Waiting readers are let go again and
        // again until the thread ends; otherwise the future's destructor would wait for it and
        // block the whole test run.
        while (adding.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            swapper.LetReadersGo();
        }
        std::printf("%d rounds, %d registered, %d swaps\n", rounds, registered, swapper.Swaps());
    }
    // However many rounds found the font, each registration must have been removed, even if the
    // path named the FIFO by then.
    EXPECT_TRUE(x11RegisteredFonts().empty());
}

} // namespace

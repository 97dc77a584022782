// The program as a person meets it: its window, title, menu (mouse and keyboard), the close box and
// minimising, under Xvfb with openbox. Menu state is read off the screen, not from the program.
#include <gtest/gtest.h>

#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"

#include <X11/keysym.h>

#include <map>
#include <regex>

namespace {

using std::chrono::milliseconds;
using testx::Rect;

// Colours the layer draws its menus in.
constexpr uint32_t kPopupBorder = 0x979797;
constexpr uint32_t kHighlight = 0x0078D7;
constexpr int kBarHeight = 20;

bool IsFpsTitle(const std::string& title) {
    static const std::regex pattern(R"(Pellucor \| FPS: [0-9]+\.[0-9]{2})");
    return std::regex_match(title, pattern);
}

size_t Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
    size_t n = 0;
    for (uint32_t p : pixels) {
        n += p == colour;
    }
    return n;
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(program.Start(PELLUCOR_PROGRAM, dir.path()));
        ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
        window = program.WindowRect();
        // The client area below the bar comes with the pixel format, just after the window shows.
        ASSERT_TRUE(testx::WaitUntil([&] { return program.ClientRect().y > window.y; }, milliseconds(5000)));
    }

    // The strip under the menu bar where popups open.
    Rect BelowBar() const { return {window.x, window.y + kBarHeight, 300, 60}; }
    bool BarHighlighted() {
        return Count(program.Screenshot({window.x, window.y, window.width, kBarHeight}), kHighlight) > 50;
    }
    // An open popup comes with its bar item highlighted. A closed one can linger on the GL window until
    // the next frame paints over it, but never with the highlight.
    bool PopupShown() {
        return BarHighlighted() && Count(program.Screenshot(BelowBar()), kPopupBorder) > 100;
    }
    // The open popup's rectangle, found by its border along the top row.
    Rect Popup() {
        Rect area = BelowBar();
        std::vector<uint32_t> row = program.Screenshot({area.x, area.y, area.width, 1});
        Rect popup{0, area.y, 0, 26};
        for (int x = 0; x < area.width; ++x) {
            if (row[x] == kPopupBorder) {
                if (popup.width == 0) {
                    popup.x = area.x + x;
                }
                popup.width = area.x + x - popup.x + 1;
            }
        }
        return popup;
    }
    // The middle of the open popup's first item.
    std::pair<int, int> FirstItem() {
        Rect popup = Popup();
        return {popup.x + 45, popup.y + 2 + 11};
    }
    // Pixels of an area other than its most common colour: marks on a plain background.
    size_t Marks(const Rect& area) {
        std::vector<uint32_t> pixels = program.Screenshot(area);
        std::map<uint32_t, size_t> histogram;
        size_t background = 0;
        for (uint32_t p : pixels) {
            background = std::max(background, ++histogram[p]);
        }
        return pixels.size() - background;
    }
    // Whether the first item's left margin holds a mark, read once the item's text is drawn (the mark is
    // drawn before the text).
    bool FirstItemChecked() {
        Rect popup = Popup();
        bool drawn = testx::WaitUntil(
            [&] {
                return Marks({popup.x + 26, popup.y + 3, 50, 20}) > 20;
            },
            milliseconds(5000));
        EXPECT_TRUE(drawn) << "the popup's first item shows no text";
        return Marks({popup.x + 3, popup.y + 3, 22, 20}) > 10;
    }
    void ClickBar(int x) { program.Click(window.x + x, window.y + kBarHeight / 2); }
    void ClickFile() { ClickBar(15); }
    void ClickOptions() { ClickBar(60); }
    // A click in the client area, as a person gives the window the keyboard.
    void Focus() {
        program.Click(window.x + 400, window.y + kBarHeight + 500);
        EXPECT_TRUE(program.WaitForFocus());
    }

    testx::TempDir dir;
    testx::Program program;
    Rect window;
};

TEST_F(ProgramTest, OpensAFixedSizeWindowTitledPellucorThatTheCloseBoxEnds) {
    Rect client = program.ClientRect();
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(client.y, window.y + kBarHeight) << "the menu bar lies outside the client area";
    // The client area itself is centred, with the frame around it; openbox leaves the 1280 x 1024
    // screen's work area whole.
    EXPECT_EQ(client.x, 1280 / 2 - 400);
    EXPECT_EQ(client.y, 1024 / 2 - 300);
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }))
        << program.Title();
    EXPECT_EQ(program.SizeHints(), (std::vector<int>{800, 620, 800, 620}));

    program.Maximise();
    program.Resize(1000, 900);
    ASSERT_TRUE(testx::SyncWindowManager());
    client = program.ClientRect();
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(program.WindowRect().height, 620);
    EXPECT_EQ(program.Title(), "Pellucor");

    program.Close();
    EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
}

TEST_F(ProgramTest, DrawFpsChosenWithTheMouseChecksItAndShowsTheRateInTheTitle) {
    ClickOptions();
    ASSERT_TRUE(testx::WaitUntil([&] { return PopupShown(); }, milliseconds(5000)));
    EXPECT_FALSE(FirstItemChecked());
    auto [x, y] = FirstItem();
    program.Click(x, y);
    EXPECT_TRUE(program.WaitForTitle(IsFpsTitle)) << program.Title();
    EXPECT_TRUE(testx::WaitUntil([&] { return !PopupShown(); }, milliseconds(5000)));

    ClickOptions();
    ASSERT_TRUE(testx::WaitUntil([&] { return PopupShown(); }, milliseconds(5000)));
    EXPECT_TRUE(FirstItemChecked());
    program.Click(x, y);
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }))
        << program.Title();

    // A click outside an open popup closes it and chooses nothing.
    ClickOptions();
    ASSERT_TRUE(testx::WaitUntil([&] { return PopupShown(); }, milliseconds(5000)));
    EXPECT_FALSE(FirstItemChecked());
    Focus();
    EXPECT_TRUE(testx::WaitUntil([&] { return !PopupShown(); }, milliseconds(5000)));
    EXPECT_EQ(program.Title(), "Pellucor");

    ClickFile();
    ASSERT_TRUE(testx::WaitUntil([&] { return PopupShown(); }, milliseconds(5000)));
    std::tie(x, y) = FirstItem();
    program.Click(x, y);
    EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
}

TEST_F(ProgramTest, TheMenuAnswersTheKeyboard) {
    Focus();
    // Alt+O opens Options with its first item highlighted; Enter chooses it.
    program.Tap(XK_o, {XK_Alt_L});
    ASSERT_TRUE(testx::WaitUntil([&] { return PopupShown(); }, milliseconds(5000)));
    program.Tap(XK_Return);
    EXPECT_TRUE(program.WaitForTitle(IsFpsTitle)) << program.Title();

    // F10 highlights File; Right moves to Options, Down opens it, showing the check mark.
    program.Tap(XK_F10);
    ASSERT_TRUE(testx::WaitUntil([&] { return BarHighlighted(); }, milliseconds(5000)));
    program.Tap(XK_Right);
    program.Tap(XK_Down);
    ASSERT_TRUE(testx::WaitUntil([&] { return PopupShown(); }, milliseconds(5000)));
    EXPECT_TRUE(FirstItemChecked());
    program.Tap(XK_Return);
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }))
        << program.Title();

    // Esc closes the popup and leaves the bar highlighted; a second Esc leaves the menu.
    program.Tap(XK_f, {XK_Alt_L});
    ASSERT_TRUE(testx::WaitUntil([&] { return PopupShown(); }, milliseconds(5000)));
    program.Tap(XK_Escape);
    EXPECT_TRUE(testx::WaitUntil([&] { return !PopupShown() && BarHighlighted(); }, milliseconds(5000)));
    program.Tap(XK_Escape);
    EXPECT_TRUE(testx::WaitUntil([&] { return !BarHighlighted(); }, milliseconds(5000)));

    // Alt alone highlights the bar; Enter opens File and its letter x chooses Exit.
    program.Tap(XK_Alt_L);
    ASSERT_TRUE(testx::WaitUntil([&] { return BarHighlighted(); }, milliseconds(5000)));
    program.Tap(XK_Return);
    ASSERT_TRUE(testx::WaitUntil([&] { return PopupShown(); }, milliseconds(5000)));
    program.Tap(XK_x);
    EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
}

TEST_F(ProgramTest, MinimisingAndRestoringKeepItRunning) {
    Focus();
    program.Tap(XK_o, {XK_Alt_L});
    program.Tap(XK_Return);
    ASSERT_TRUE(program.WaitForTitle(IsFpsTitle)) << program.Title();

    program.Minimise();
    ASSERT_TRUE(testx::WaitUntil([&] { return program.Minimised(); }, milliseconds(5000)));
    // Frames go on while minimised: the rate in the title keeps changing.
    std::string seen = program.Title();
    EXPECT_TRUE(program.WaitForTitle([&](const std::string& t) { return IsFpsTitle(t) && t != seen; }));

    program.Restore();
    ASSERT_TRUE(testx::WaitUntil([&] { return !program.Minimised(); }, milliseconds(5000)));
    seen = program.Title();
    EXPECT_TRUE(program.WaitForTitle([&](const std::string& t) { return IsFpsTitle(t) && t != seen; }));
    Rect client = program.ClientRect();
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    // Where it was, once openbox's restore animation has run.
    EXPECT_TRUE(testx::WaitUntil(
        [&] {
            client = program.ClientRect();
            return client.x == 1280 / 2 - 400 && client.y == 1024 / 2 - 300;
        },
        milliseconds(5000)))
        << "restored at (" << client.x << ", " << client.y << ")";

    program.Close();
    EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
}

TEST(ProgramWithoutDisplay, SaysSoInOneLineAndFails) {
    const struct {
        const char* setting;
        const char* line;
    } cases[] = {
        {"DISPLAY", "X11: Cannot open display: DISPLAY is not set\n"},
        {"DISPLAY=:65000", "X11: Cannot open display \":65000\"\n"},
    };
    for (const auto& c : cases) {
        testx::TempDir dir;
        testx::Program program;
        ASSERT_TRUE(program.Start(PELLUCOR_PROGRAM, dir.path(), {c.setting}));
        int code = program.WaitForExit();
        EXPECT_NE(code, 0) << c.setting;
        EXPECT_NE(code, -1) << c.setting;
        EXPECT_EQ(program.Stderr(), c.line) << c.setting;
    }
}

// Broken GL set-ups: each ends the program with one line naming what is missing, not a generic failure.
TEST(ProgramWithoutUsableGl, SaysWhatIsMissingAndFails) {
    struct Case {
        const char* what;
        std::vector<std::string> server;
        std::vector<std::string> environment;
        std::string lastLine;
    };
    const std::string screen24 = "1280x1024x24";
    const Case cases[] = {
        {"no GLX extension",
         {"-screen", "0", screen24, "-extension", "GLX"},
         {},
         "GLX: The display has no GLX extension"},
        {"8-bit screen",
         {"-screen", "0", "1280x1024x8"},
         {},
         "GLX: No visual with the 24-bit colour asked for; the display offers 8-bit StaticGray, GrayScale, "
         "StaticColor, PseudoColor, TrueColor, DirectColor"},
        {"no driver",
         {"-screen", "0", screen24},
         {"LIBGL_DRIVERS_PATH=/nonexistent"},
         "GLX: Failed to create context: no usable OpenGL driver"},
        {"indirect GLX refused",
         {"-screen", "0", screen24, "-iglx"},
         {"LIBGL_ALWAYS_INDIRECT=1"},
         "GLX: Failed to create context: the X server refuses indirect GLX"},
    };
    for (const Case& c : cases) {
        std::string display = testx::StartOtherServer(c.server);
        ASSERT_FALSE(display.empty()) << c.what;
        std::vector<std::string> environment = c.environment;
        environment.push_back("DISPLAY=" + display);
        testx::TempDir dir;
        testx::Program program;
        ASSERT_TRUE(program.Start(PELLUCOR_PROGRAM, dir.path(), environment));
        int code = program.WaitForExit(milliseconds(30000));
        EXPECT_EQ(code, 1) << c.what;
        // The driver loader may have its own say first; ours is the last line.
        std::string err = program.Stderr();
        size_t lineStart = err.rfind('\n', err.size() >= 2 ? err.size() - 2 : 0);
        std::string last = err.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
        EXPECT_EQ(last, c.lastLine + "\n") << c.what << "; stderr:\n" << err;
    }
}

} // namespace

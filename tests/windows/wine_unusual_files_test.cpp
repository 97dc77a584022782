// The cross-built .exe under Wine with a FIFO, a folder, a device or a loop of links in place of its model
// or font file, or a font file too large to register: it draws its frames without that file, says why in
// the native build's words, and "E&xit" ends it with code 0.
#include "tests/support/unusual_files.h"
#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"
#include "tests/windows/wine_prefix.h"

// Before Xlib, whose None and Bool macros would clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testx::milliseconds;

const std::string windowsExe = PELLUCOR_WINDOWS_EXE;

// Whether a menu popup (a viewable override-redirect top-level window) is up.
bool PopupShown() {
    Display* dpy = XOpenDisplay(testx::DisplayName().c_str());
    if (!dpy) {
        return false;
    }
    bool shown = false;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            XWindowAttributes a;
            shown = XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
                    a.override_redirect && a.width > 8 && a.height > 8;
        }
        XFree(children);
    }
    XCloseDisplay(dpy);
    return shown;
}

class WineDataFileTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!windowsExe.empty() && !ready) {
            ready = testx::StartWindowManager() && testwine::CreatePrefix(120);
        }
    }
    static void TearDownTestSuite() {
        testwine::DestroyPrefix();
        ready = false;
    }
    void SetUp() override {
        if (windowsExe.empty()) {
            GTEST_SKIP() << "no cross-built pellucor.exe given (configure with -DPELLUCOR_WINDOWS_EXE=...)";
        }
        ASSERT_TRUE(ready) << "no X server, window manager or Wine prefix";
    }
    static std::string RunFolder() {
        return testwine::MakeRunFolder(fs::path(windowsExe).parent_path().string());
    }
    // Starts the .exe in `run`, waits for a frame, ends it with E&xit, and expects `line` to be all it
    // said of its data files.
    static void RunWithoutIt(const std::string& run, const std::string& line);

    static bool ready;
};
bool WineDataFileTest::ready = false;

void WineDataFileTest::RunWithoutIt(const std::string& run, const std::string& line) {
    // Through exec, so that the window's _NET_WM_PID is the process started here.
    const std::string launcher = run + "/start.sh";
    std::ofstream(launcher) << "#!/bin/sh\nexec wine pellucor.exe\n";
    fs::permissions(launcher, fs::perms::owner_all);

    testx::Program program;
    ASSERT_TRUE(program.Start(launcher, run));
    ASSERT_TRUE(program.WaitForWindow(milliseconds(60000))) << "no window within 60 s\n" << program.Stderr();
    EXPECT_TRUE(testx::WaitUntil(
        [&] {
            const testx::Rect client = program.ClientRect();
            return client.height > 100 && testx::ShowsTheMap(program.Screenshot(client));
        },
        milliseconds(30000)))
        << "no frame drawn";
    const testx::Rect client = program.ClientRect();
    program.Click(client.x + client.width / 2, client.y + client.height - 20);
    ASSERT_TRUE(program.WaitForFocus());
    program.Tap(XK_f, {XK_Alt_L});
    EXPECT_TRUE(testx::WaitUntil(PopupShown, milliseconds(10000))) << "the File popup did not open";
    program.Tap(XK_x);
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    EXPECT_EQ(testx::DataFileLines(program.Stderr()), std::vector<std::string>{line}) << program.Stderr();
}

class WineSpecialFileTest : public WineDataFileTest,
                            public testing::WithParamInterface<testx::SpecialFileCase> {};

TEST_P(WineSpecialFileTest, RunsWithoutItSaysWhyAndExits) {
    const testx::SpecialFileCase& c = GetParam();
    const std::string run = RunFolder();
    ASSERT_FALSE(run.empty());
    const std::string special = run + "/" + c.file;
    ASSERT_TRUE(fs::remove(special));
    ASSERT_TRUE(testx::MakeSpecialFile(special, c.kind));
    RunWithoutIt(run, c.line);
}

// The real font grown past 256 MiB with zeros at its end, which leave it a font the system would take:
// only the size rule keeps it from the system's font code.
TEST_F(WineDataFileTest, FontFileOver256MiBIsRefusedWithItsLine) {
    const std::string run = RunFolder();
    ASSERT_FALSE(run.empty());
    std::error_code error;
    fs::resize_file(run + "/AFTED___.TTF", (256ull << 20) + 1, error);
    ASSERT_FALSE(error) << error.message();
    RunWithoutIt(run, "AFTED___.TTF: File too large for a font (over 256 MiB)");
}

INSTANTIATE_TEST_SUITE_P(InPlaceOfADataFile, WineSpecialFileTest,
                         testing::ValuesIn(testx::SpecialFileCases()),
                         [](const testing::TestParamInfo<testx::SpecialFileCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// The cross-built .exe under Wine with what should never hold it: a model on a hung share (a
// filesystem of the test's own whose read stalls), a name far longer than a line, control bytes in a
// name. The window answers the window manager's pings while the read stalls and a close ends it at
// once; the error lines keep their reasons and newlines and show control bytes escaped.
#include "tests/support/fifo_swapper.h"
#include "tests/support/stalling_fs.h"
#include "tests/support/wm_ping.h"
#include "tests/support/x_driver.h"
#include "tests/support/x_server.h"
#include "tests/windows/wine_prefix.h"

// Before Xlib, whose None and Bool macros would clash with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

using testx::milliseconds;
using Clock = std::chrono::steady_clock;

const std::string windowsExe = PELLUCOR_WINDOWS_EXE;

class WineStuckTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!windowsExe.empty()) {
            ready = testx::StartWindowManager() && testwine::CreatePrefix(120);
        }
    }
    static void TearDownTestSuite() { testwine::DestroyPrefix(); }
    void SetUp() override {
        if (windowsExe.empty()) {
            ASSERT_FALSE(testwine::kWindowsRequired)
                << "no cross-built pellucor.exe given, which this build requires";
            GTEST_SKIP() << "no cross-built pellucor.exe given (configure with -DPELLUCOR_WINDOWS_EXE=...)";
        }
        ASSERT_TRUE(ready) << "no X server, window manager or Wine prefix";
    }

    // Starts the .exe from a run folder of its own with `arguments` (shell words), in a UTF-8 locale;
    // `prepare` may change the folder first.
    void Start(const std::string& arguments, const std::function<void(const std::string&)>& prepare = {}) {
        run = testwine::MakeRunFolder(fs::path(windowsExe).parent_path().string());
        ASSERT_FALSE(run.empty());
        if (prepare) {
            prepare(run);
        }
        // Through exec, so that the window's _NET_WM_PID is the process started here.
        std::ofstream(run + "/start.sh")
            << "#!/bin/sh\nLC_ALL=C.UTF-8 exec wine pellucor.exe " << arguments << "\n";
        fs::permissions(run + "/start.sh", fs::perms::owner_all);
        ASSERT_TRUE(program.Start(run + "/start.sh", run));
        ASSERT_TRUE(program.WaitForWindow(milliseconds(60000))) << "no window within 60 s\n"
                                                                << program.Stderr();
    }

    static bool ready;
    std::string run;
    testx::Program program;
};
bool WineStuckTest::ready = false;

// Pings the window for two seconds: each must be answered within half a second.
void ExpectLive(testx::Program& program) {
    ASSERT_GE(testx::PingTime(program.window(), milliseconds(10000)).count(), 0) << "first ping";
    milliseconds slowest(0);
    for (const Clock::time_point end = Clock::now() + milliseconds(2000); Clock::now() < end;) {
        const milliseconds took = testx::PingTime(program.window(), milliseconds(5000));
        ASSERT_GE(took.count(), 0) << "a ping not answered";
        slowest = std::max(slowest, took);
    }
    EXPECT_LE(slowest, milliseconds(500));
    std::printf("slowest ping answered in %lld ms\n", static_cast<long long>(slowest.count()));
}

void ExpectPromptExit(testx::Program& program) {
    const Clock::time_point closed = Clock::now();
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(5000)), 0);
    std::printf(
        "closed to exited in %lld ms\n",
        static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - closed).count()));
}

std::string Padding() {
    std::string text;
    while (text.size() < 1000) {
        text += "# padding\n";
    }
    return text;
}

TEST_F(WineStuckTest, AStalledReadAtStartUpKeepsTheWindowLiveAndTheCloseIsPrompt) {
    testx::StallingFs share;
    ASSERT_TRUE(share.Mount({{"read.obj", Padding(), testx::StallingFile::AtRead, 500}})) << share.Error();
    ASSERT_NO_FATAL_FAILURE(Start("'" + share.Path() + "/read.obj'"));
    ASSERT_TRUE(testx::WaitUntil([&] { return share.StalledNow() == 1; }, milliseconds(30000)));
    ASSERT_NO_FATAL_FAILURE(ExpectLive(program));
    // Wine's ReadFile of a regular file waits for the whole chunk asked for, so the half read before
    // the stall is not counted yet.
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor | Loading 0 %"; },
                                     milliseconds(15000)))
        << program.Title();
    EXPECT_EQ(share.StalledNow(), 1);
    ExpectPromptExit(program);
}

// The font file beside the .exe on a hung share: given up after a second and named, the window live,
// the close prompt.
TEST_F(WineStuckTest, AStalledFontReadIsGivenUpAndNamed) {
    testx::StallingFs share;
    ASSERT_TRUE(share.Mount({{"font.ttf", Padding(), testx::StallingFile::AtRead, 500}})) << share.Error();
    ASSERT_NO_FATAL_FAILURE(Start("", [&](const std::string& folder) {
        fs::remove(folder + "/AFTED___.TTF");
        fs::create_symlink(share.Path() + "/font.ttf", folder + "/AFTED___.TTF");
    }));
    ASSERT_TRUE(testx::WaitUntil([&] { return share.StalledNow() == 1; }, milliseconds(30000)));
    // Answered while the read is waited for. Once, early in the wait, Wine takes about 650 ms over an
    // answer (its first peek at the thread's queue, it seems), so the bound here is a second.
    const std::string line = "AFTED___.TTF: the read did not finish in 1 s";
    int pings = 0;
    milliseconds slowest(0);
    for (const Clock::time_point end = Clock::now() + milliseconds(5000);
         Clock::now() < end && program.Stderr().find(line) == std::string::npos; ++pings) {
        const milliseconds took = testx::PingTime(program.window(), milliseconds(5000));
        ASSERT_GE(took.count(), 0) << "a ping not answered";
        slowest = std::max(slowest, took);
    }
    EXPECT_GE(pings, 1);
    EXPECT_LE(slowest, milliseconds(1000));
    std::printf("%d pings during the stall, slowest answered in %lld ms\n", pings,
                static_cast<long long>(slowest.count()));
    EXPECT_TRUE(testx::WaitUntil([&] { return program.Stderr().find(line + "\r\n") != std::string::npos; },
                                 milliseconds(10000)))
        << program.Stderr();
    ASSERT_NO_FATAL_FAILURE(ExpectLive(program));
    EXPECT_EQ(share.StalledNow(), 1);
    ExpectPromptExit(program);
}

// A name far longer than a line, and one with control bytes (which Windows names cannot hold): the
// reasons are the system's own, the lines keep them.
TEST_F(WineStuckTest, ALongNameAndControlBytesOnTheCommandLine) {
    const struct {
        std::string arguments;
        std::regex line;
    } cases[] = {
        {std::string(10000, 'a') + ".obj", std::regex("a{118}\\.\\.\\.a{115}\\.obj: [A-Z][^\n]*\n")},
        {"\"$(printf 'x\\033[31mRED\\007.obj')\"",
         std::regex("x\\\\x1b\\[31mRED\\\\x07\\.obj: [A-Z][^\n]*\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.substr(0, 40));
        ASSERT_NO_FATAL_FAILURE(Start(c.arguments));
        EXPECT_TRUE(
            testx::WaitUntil([&] { return std::regex_match(program.Stderr(), c.line); }, milliseconds(20000)))
            << program.Stderr();
        program.Close();
        EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    }
}

// The Windows build's font registration under a rename loop that swaps the font file for a FIFO and
// back: a probe adds and removes it 100 times, and no round waits for the FIFO's writer.
TEST_F(WineStuckTest, AFontFileSwappedForAFifoNeverHoldsTheRegistration) {
    const fs::path probe = fs::path(windowsExe).parent_path().parent_path() / "probe" / "font_race_probe.exe";
    ASSERT_TRUE(fs::exists(probe)) << probe;
    run = testwine::MakeRunFolder(fs::path(windowsExe).parent_path().string());
    ASSERT_FALSE(run.empty());
    fs::copy_file(probe, run + "/font_race_probe.exe");
    int code = -1;
    {
        testx::FifoSwapper swapper(run + "/AFTED___.TTF");
        ASSERT_TRUE(swapper.ok());
        const pid_t pid = testwine::Spawn({"wine", "font_race_probe.exe"}, run);
        ASSERT_GT(pid, 0);
        code = testwine::WaitExit(pid, 120);
        std::printf("%d swaps\n", swapper.Swaps());
        swapper.LetReadersGo();
    }
    EXPECT_EQ(code, 0) << "a round waits for the FIFO's writer";
    std::ifstream result(run + "/font_race.txt");
    int rounds = 0, registered = 0;
    result >> rounds >> registered;
    EXPECT_EQ(rounds, 100);
    std::printf("%d rounds, %d registered\n", rounds, registered);
}

} // namespace

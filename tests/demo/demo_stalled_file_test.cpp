// A model on a hung share, whose open() or read() stalls for as long as the test likes (a filesystem of
// the test's own), or one whose size reads 0 and whose reading never ends: the window answers the
// window manager's pings all along, the title shows how far the read got, and a close ends the program
// at once with exit code 0, the read still stalled.
#include <gtest/gtest.h>

#include "tests/demo/demo_view.h"
#include "tests/support/stalling_fs.h"
#include "tests/support/unusual_files.h"
#include "tests/support/wm_ping.h"
#include "tests/support/x_server.h"
#include "tests/support/xdnd_source.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Far above what the program takes (a few milliseconds), far below the stalls it must not wait for.
constexpr milliseconds kPingLimit(500);
constexpr milliseconds kExitLimit(3000);

// 1000 bytes of comment lines: read whole, an empty model.
std::string CommentLines() {
    std::string text;
    while (text.size() < 1000) {
        text += "# padding\n";
    }
    return text.substr(0, 999) + "\n";
}

class StalledFileTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/model.obj"));
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/AFTED___.TTF"));
        ASSERT_TRUE(fs.Mount({{"read.obj", CommentLines(), testx::StallingFile::AtRead, 500},
                              {"open.obj", CommentLines(), testx::StallingFile::AtOpen, 0},
                              {"read.ttf", CommentLines(), testx::StallingFile::AtRead, 500},
                              {"open.ttf", CommentLines(), testx::StallingFile::AtOpen, 0}}))
            << fs.Error();
    }

    void Start(const std::vector<std::string>& arguments) {
        ASSERT_TRUE(program.Start(demo::ProgramPath(), work.path(), {}, arguments));
        ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
    }

    // Pings the window again and again for `span`; every ping must be answered within the limit. The
    // first may come before the program is set up, and may take longer. The slowest answer goes to the
    // test's log.
    void ExpectLiveFor(milliseconds span) {
        ASSERT_GE(testx::PingTime(program.window(), milliseconds(10000)).count(), 0) << "first ping";
        milliseconds slowest(0);
        int pings = 0;
        for (const Clock::time_point end = Clock::now() + span; Clock::now() < end; ++pings) {
            const milliseconds took = testx::PingTime(program.window(), kPingLimit * 4);
            ASSERT_GE(took.count(), 0) << "ping " << pings << " not answered";
            EXPECT_LE(took, kPingLimit) << "ping " << pings;
            slowest = std::max(slowest, took);
        }
        RecordProperty("slowest_ping_ms", static_cast<int>(slowest.count()));
        std::printf("%d pings, slowest answered in %lld ms\n", pings,
                    static_cast<long long>(slowest.count()));
    }

    void ExpectPromptCleanExit() {
        const Clock::time_point closed = Clock::now();
        program.Close();
        EXPECT_EQ(program.WaitForExit(kExitLimit), 0);
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - closed);
        RecordProperty("close_to_exit_ms", static_cast<int>(took.count()));
        std::printf("closed to exited in %lld ms\n", static_cast<long long>(took.count()));
        const std::string errors = program.Stderr();
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }

    testx::TempDir work;
    testx::StallingFs fs;
    testx::Program program;
};

// Half the file read, then the read stalls: 50 %. At start-up, for the open and the read alike.
TEST_F(StalledFileTest, AtStartUpTheWindowAnswersShowsTheShareReadAndClosesAtOnce) {
    const struct {
        const char* file;
        const char* title;
    } cases[] = {{"read.obj", "Pellucor | Loading 50 %"}, {"open.obj", "Pellucor | Loading 0 %"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_NO_FATAL_FAILURE(Start({fs.Path() + "/" + c.file}));
        ASSERT_TRUE(testx::WaitUntil([&] { return fs.StalledNow() == 1; }, milliseconds(20000)));
        ASSERT_NO_FATAL_FAILURE(ExpectLiveFor(milliseconds(2000)));
        EXPECT_TRUE(program.WaitForTitle([&](const std::string& t) { return t == c.title; }))
            << program.Title();
        EXPECT_GE(fs.StalledNow(), 1) << "the call must still be stalled";
        ExpectPromptCleanExit();
        EXPECT_EQ(program.Stderr(), "");
    }
}

// The font file on a hung share, stalled at its read or its open: given up after a second and named,
// the program goes on without it with the window live, and a close ends it at once.
TEST_F(StalledFileTest, AStalledFontIsGivenUpAndNamedAndTheWindowStaysLive) {
    for (const char* font : {"read.ttf", "open.ttf"}) {
        SCOPED_TRACE(font);
        std::filesystem::remove(work.path() + "/AFTED___.TTF");
        std::filesystem::create_symlink(fs.Path() + "/" + font, work.path() + "/AFTED___.TTF");
        ASSERT_NO_FATAL_FAILURE(Start({}));
        ASSERT_NO_FATAL_FAILURE(ExpectLiveFor(milliseconds(2000)));
        EXPECT_TRUE(testx::WaitUntil([&] { return testx::ShowsTheMap(demo::ClientPicture(program).pixels); },
                                     milliseconds(20000)));
        EXPECT_GE(fs.StalledNow(), 1) << "the font's read must still be stalled";
        ExpectPromptCleanExit();
        EXPECT_EQ(program.Stderr(), "AFTED___.TTF: the read did not finish in 1 s\n");
    }
}

// A file whose size reads 0 and whose reads never end.
TEST_F(StalledFileTest, AFileOfSizeZeroThatNeverEndsKeepsTheWindowLive) {
    ASSERT_NO_FATAL_FAILURE(Start({"/proc/self/pagemap"}));
    ASSERT_NO_FATAL_FAILURE(ExpectLiveFor(milliseconds(2000)));
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor | Loading 0 %"; }))
        << program.Title();
    ExpectPromptCleanExit();
}

// A drop of a stalled file loads in the background; a second drop replaces it at once, the first read
// still stalled, and the close does not wait for it either.
TEST_F(StalledFileTest, ADroppedStalledFileIsReplacedByTheNextDropAndTheCloseIsPrompt) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    // The window takes drops from its first frame on.
    ASSERT_TRUE(testx::WaitUntil([&] { return testx::ShowsTheMap(demo::ClientPicture(program).pixels); },
                                 milliseconds(20000)));
    const testx::Rect client = program.ClientRect();
    const auto drop = [&](const std::string& path) {
        return testx::DropUris(program.window(), client.x + 400, client.y + 300, {testx::FileUri(path)});
    };
    EXPECT_TRUE(drop(fs.Path() + "/read.obj").finishedAccepted);
    EXPECT_TRUE(testx::WaitUntil([&] { return fs.StalledNow() == 1; }, milliseconds(10000)));
    ASSERT_NO_FATAL_FAILURE(ExpectLiveFor(milliseconds(1000)));
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor | Loading 50 %"; }))
        << program.Title();

    EXPECT_TRUE(drop(work.path() + "/model.obj").finishedAccepted);
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }));
    ASSERT_NO_FATAL_FAILURE(ExpectLiveFor(milliseconds(500)));
    EXPECT_EQ(fs.StalledNow(), 1) << "the first read is still stalled";
    ExpectPromptCleanExit();
}

} // namespace

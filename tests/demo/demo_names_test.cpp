// Names as hostile users hand them over: dropped URIs in every form a file manager or a browser sends
// (scheme and host in any case, a query or fragment, escapes, other schemes), names with control bytes,
// and a name far longer than a line. Each drop or name ends in the one line the program prints for
// it, naming the decoded file, its control bytes escaped, its reason and newline kept.
#include <gtest/gtest.h>

#include "tests/demo/demo_view.h"
#include "tests/support/unusual_files.h"
#include "tests/support/x_server.h"
#include "tests/support/xdnd_source.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using std::chrono::milliseconds;

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

class NamesTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/model.obj"));
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/AFTED___.TTF"));
    }

    void Start(const std::vector<std::string>& arguments) {
        ASSERT_TRUE(program.Start(demo::ProgramPath(), work.path(), {}, arguments));
        ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
        // The window takes drops from its first frame on.
        ASSERT_TRUE(testx::WaitUntil([&] { return testx::ShowsTheMap(demo::ClientPicture(program).pixels); },
                                     milliseconds(20000)));
    }

    void ExpectCleanExit() {
        program.Close();
        EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    }

    testx::TempDir work;
    testx::Program program;
};

// Every URI names a folder, or no local file: the line the program prints shows how it read the URI.
TEST_F(NamesTest, DroppedUrisAreReadAsUrisAndTheOnesTurnedDownAreNamed) {
    const std::string dir = work.path();
    for (const char* folder : {"/sub", "/a?b", "/\x1b[31mRED\x07.obj"}) {
        ASSERT_EQ(mkdir((dir + folder).c_str(), 0700), 0) << folder;
    }
    const std::string sub = dir + "/sub: Is a directory";
    const struct {
        std::string uri;
        std::string line;
        bool accepted;
    } cases[] = {
        {"file://" + dir + "/sub", sub, true},
        {"FILE://" + dir + "/sub", sub, true},
        {"File:" + dir + "/sub", sub, true},
        {"file://LOCALHOST" + dir + "/sub", sub, true},
        {"file://" + Upper(HostName()) + dir + "/sub", sub, true},
        {"file://" + dir + "/sub?view=1", sub, true},
        {"file://" + dir + "/sub#top", sub, true},
        {"file://" + dir + "/s%75b", sub, true},
        {"file://" + dir + "/a%3Fb", dir + "/a?b: Is a directory", true},
        {"file://" + dir + "/%1B%5B31mRED%07.obj", dir + "/\\x1b[31mRED\\x07.obj: Is a directory", true},
        {"http://example.org/model.obj", "http://example.org/model.obj: Not a local file", false},
        {"smb://server/share/model.obj", "smb://server/share/model.obj: Not a local file", false},
        {"trash:///model.obj", "trash:///model.obj: Not a local file", false},
        {"file://elsewhere.example" + dir + "/sub",
         "file://elsewhere.example" + dir + "/sub: Not a local file", false},
        {"file://" + dir + "/%00x", "file://" + dir + "/%00x: Not a local file", false},
        {"file://" + dir + "/a%3fb", dir + "/a?b: Is a directory", true},
        {"file://" + dir + std::string("/x\0/sub", 7), "file://" + dir + "/x\\x00/sub: Not a local file",
         false},
        {"file://" + dir + "/bad%FF%C3%A9%C3", dir + "/bad\\xff\xc3\xa9\\xc3: No such file or directory",
         true},
        {"http://example.org/\xff\xfe.obj", "http://example.org/\\xff\\xfe.obj: Not a local file", false},
    };
    ASSERT_NO_FATAL_FAILURE(Start({}));
    const testx::Rect client = program.ClientRect();
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const testx::DropResult drop =
            testx::DropUris(program.window(), client.x + 400, client.y + 300, {c.uri});
        EXPECT_TRUE(drop.finished);
        EXPECT_EQ(drop.finishedAccepted, c.accepted);
        expected += c.line + "\n";
        EXPECT_TRUE(testx::WaitUntil([&] { return program.Stderr() == expected; }, milliseconds(10000)))
            << program.Stderr();
    }
    ExpectCleanExit();
}

// Only sources of a version we speak (3 to 5) have their drops taken.
TEST_F(NamesTest, ADragOfAnotherXdndVersionIsTurnedDown) {
    ASSERT_EQ(mkdir((work.path() + "/sub").c_str(), 0700), 0);
    ASSERT_NO_FATAL_FAILURE(Start({}));
    const testx::Rect client = program.ClientRect();
    std::string expected;
    for (int version : {2, 3, 4, 5, 6, 255}) {
        SCOPED_TRACE(version);
        const testx::DropResult drop =
            testx::DropUris(program.window(), client.x + 400, client.y + 300,
                            {testx::FileUri(work.path() + "/sub")}, milliseconds(15000), version);
        const bool spoken = version >= 3 && version <= 5;
        EXPECT_EQ(drop.accepted, spoken);
        expected += spoken ? work.path() + "/sub: Is a directory\n"
                           : "XDND: A drag of version " + std::to_string(version) +
                                 " is turned down: this window speaks 3 to 5\n";
        EXPECT_TRUE(testx::WaitUntil([&] { return program.Stderr() == expected; }, milliseconds(10000)))
            << program.Stderr();
    }
    ExpectCleanExit();
}

// Lists as large drops and odd sources send them: in increments (INCR), naming nothing, or naming
// thousands of URIs that are no local files, which get one line between them.
TEST_F(NamesTest, ListsInIncrementsEmptyOrOfManyForeignUrisEachGetTheirLine) {
    ASSERT_EQ(mkdir((work.path() + "/sub").c_str(), 0700), 0);
    std::vector<std::string> large(3000, "# a comment line that a file manager would not write, for bulk");
    large.push_back(testx::FileUri(work.path() + "/sub"));
    const std::vector<std::string> foreign(10000, "http://example.org/model.obj");
    const struct {
        const char* what;
        std::vector<std::string> uris;
        std::size_t chunk;
        bool accepted;
        std::string line;
    } cases[] = {
        {"in increments", large, 4096, true, work.path() + "/sub: Is a directory"},
        {"whole", large, 0, true, work.path() + "/sub: Is a directory"},
        {"in one increment",
         {testx::FileUri(work.path() + "/sub")},
         1 << 16,
         true,
         work.path() + "/sub: Is a directory"},
        {"empty", {}, 0, false, "XDND: The dropped list names no file"},
        {"only comments", {"# nothing here"}, 0, false, "XDND: The dropped list names no file"},
        {"10000 foreign URIs", foreign, 8192, false, "XDND: 10000 dropped URIs are not local files"},
    };
    ASSERT_NO_FATAL_FAILURE(Start({}));
    const testx::Rect client = program.ClientRect();
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testx::DropResult drop = testx::DropUris(program.window(), client.x + 400, client.y + 300,
                                                       c.uris, milliseconds(15000), 0, c.chunk);
        EXPECT_TRUE(drop.finished);
        EXPECT_EQ(drop.finishedAccepted, c.accepted);
        if (c.chunk > 0) {
            EXPECT_GE(drop.increments, 1);
        }
        expected += c.line + "\n";
        EXPECT_TRUE(testx::WaitUntil([&] { return program.Stderr() == expected; }, milliseconds(10000)))
            << program.Stderr().substr(0, 2000);
    }
    ExpectCleanExit();
}

// A name far longer than a line, and one with control bytes: the reason and the newline stay, and
// the control bytes are shown escaped.
TEST_F(NamesTest, ALongNameAndControlBytesOnTheCommandLine) {
    const std::string longName = std::string(10000, 'a') + ".obj";
    const struct {
        std::string name;
        std::string line;
    } cases[] = {
        {longName, std::string(118, 'a') + "..." + std::string(115, 'a') + ".obj: File name too long\n"},
        {"x\x1b[31mRED\x07.obj", "x\\x1b[31mRED\\x07.obj: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_NO_FATAL_FAILURE(Start({c.name}));
        EXPECT_TRUE(testx::WaitUntil([&] { return program.Stderr() == c.line; }, milliseconds(10000)))
            << program.Stderr();
        ExpectCleanExit();
    }
}

} // namespace

// A FIFO, a folder, a device or a loop of links in place of the model or the font file, or a model whose
// reads fail: the demo draws its frames without that file, says why in one line, and "E&xit" ends it
// with code 0.
#include <gtest/gtest.h>

#include "tests/demo/demo_view.h"
#include "tests/support/unusual_files.h"
#include "tests/support/x_server.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

std::vector<testx::SpecialFileCase> Cases() {
    std::vector<testx::SpecialFileCase> cases = testx::SpecialFileCases();
    cases.push_back({"ModelReadFails", "model.obj", testx::Special::FailingReads,
                     "model.obj: Input/output error after 0 bytes"});
    return cases;
}

class DemoSpecialFileTest : public testing::TestWithParam<testx::SpecialFileCase> {};

TEST_P(DemoSpecialFileTest, RunsWithoutItSaysWhyAndExits) {
    const testx::SpecialFileCase& c = GetParam();
    ASSERT_TRUE(testx::StartWindowManager());
    testx::TempDir directory;
    ASSERT_TRUE(testx::MakeSpecialFile(directory.path() + "/" + c.file, c.kind));
    const bool isModel = std::string(c.file) == "model.obj";
    testx::Program program;
    ASSERT_TRUE(demo::StartDemo(program, directory, !isModel, isModel)) << program.Stderr();

    EXPECT_TRUE(testx::WaitUntil([&] { return testx::ShowsTheMap(demo::ClientPicture(program).pixels); },
                                 milliseconds(20000)))
        << "no frame drawn";
    const testx::Rect client = program.ClientRect();
    program.Click(client.x + client.width / 2, client.y + client.height - 20);
    ASSERT_TRUE(program.WaitForFocus());
    program.Tap(XK_f, {XK_Alt_L});
    program.Tap(XK_x);
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    EXPECT_EQ(testx::DataFileLines(program.Stderr()), std::vector<std::string>{c.line}) << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(InPlaceOfADataFile, DemoSpecialFileTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<testx::SpecialFileCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

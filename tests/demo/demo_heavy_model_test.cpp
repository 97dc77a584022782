// A heavy model handed over as a FILE, whose every frame drawn the plain way takes far longer than these
// tests wait: the window still answers. Draw FPS toggled from the keyboard shows in the title, the arrow
// keys move the camera with frames still coming, and a close ends the program, each well within limits
// that hold on a loaded machine.
#include <gtest/gtest.h>

#include "tests/demo/demo_view.h"
#include "tests/support/x_server.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

using std::chrono::milliseconds;

// About 480k triangles: with every copy sent triangle by triangle a frame takes half a minute here.
constexpr int kTriangles = 480000;

class HeavyModelTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/AFTED___.TTF"));
        const std::string command = std::string(PELLUCOR_MAKE_MODEL) + " --triangles " +
                                    std::to_string(kTriangles) + " " + work.path() + "/heavy.obj";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(program.Start(demo::ProgramPath(), work.path(), {}, {"heavy.obj"}));
        ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
        ASSERT_TRUE(demo::WaitForClientArea(program));
        // The load shows its progress in the title after a moment; the plain title then says the
        // model is shown.
        std::this_thread::sleep_for(milliseconds(500));
        ASSERT_TRUE(
            program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }, milliseconds(120000)));
        std::this_thread::sleep_for(milliseconds(1000));
        const testx::Rect client = program.ClientRect();
        program.Click(client.x + client.width / 2, client.y + client.height - 20);
        ASSERT_TRUE(program.WaitForFocus());
    }

    bool ToggleDrawFps(bool on) {
        program.Tap(XK_o, {XK_Alt_L});
        program.Tap(XK_Return);
        return program.WaitForTitle(
            [on](const std::string& t) { return (t.find(" | FPS: ") != std::string::npos) == on; },
            milliseconds(10000));
    }

    testx::TempDir work;
    testx::Program program;
};

TEST_F(HeavyModelTest, TheKeyboardsDrawFpsAndACloseAreAnsweredWhileItIsShown) {
    EXPECT_TRUE(ToggleDrawFps(true)) << program.Title();
    EXPECT_TRUE(ToggleDrawFps(false)) << program.Title();
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(10000)), 0);
}

// While the camera moves, frames keep coming: the rate in the title changes from frame to frame.
TEST_F(HeavyModelTest, FramesKeepComingWhileTheCameraMoves) {
    ASSERT_TRUE(ToggleDrawFps(true)) << program.Title();
    program.Key(XK_Right, true);
    const std::string first = program.Title();
    int changes = 0;
    std::string last = first;
    testx::WaitUntil(
        [&] {
            const std::string now = program.Title();
            changes += now != last;
            last = now;
            return changes >= 3;
        },
        milliseconds(15000));
    program.Key(XK_Right, false);
    EXPECT_GE(changes, 3) << first << " / " << last;
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(10000)), 0);
}

} // namespace

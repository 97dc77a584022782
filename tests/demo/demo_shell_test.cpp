// The shell's menu and close box with the whole scene running: "Draw FPS" shows the rate in the title
// and takes it away again while the scene keeps being drawn, and "E&xit" or the close box end the
// program with exit code 0.
#include <gtest/gtest.h>

#include "model/obj_model.h"
#include "tests/demo/demo_view.h"
#include "tests/support/x_server.h"

#include <X11/keysym.h>

#include <functional>
#include <regex>
#include <string>

namespace {

using std::chrono::milliseconds;

// One way to end the program. `action` sends the input that asks for it, and `name` becomes the
// suffix of the generated test, so it must be unique in the list and plain enough for a test name.
struct Quit {
    const char* name;
    std::function<void(testx::Program&)> action;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in Quit's namespace.
// Without it a parameter is printed as the raw bytes of the struct.
void PrintTo(const Quit& quit, std::ostream* out) {
    *out << quit.name;
}

class DemoShellTest : public testing::TestWithParam<Quit> {};

TEST_P(DemoShellTest, DrawFpsAndQuittingWorkWithTheWholeScene) {
    ASSERT_TRUE(testx::StartWindowManager());
    demo::ReferenceView reference;
    ASSERT_TRUE(reference.ok());
    ObjModel model;
    ASSERT_TRUE(model.Load((demo::RunDirectory() + "/model.obj").c_str()));
    demo::BareModel scene = demo::BareModel::From(model);
    demo::Picture predicted = reference.Render(
        &scene, {},
        demo::OverlayLines(model.GetObjectCount(), model.GetPointCount(), model.GetFaceCount(), 256));
    std::vector<testx::Rect> mask = {reference.FpsValueArea()};

    testx::TempDir directory;
    testx::Program program;
    ASSERT_TRUE(demo::StartDemo(program, directory));
    // Zero is the only pass: pictures of different sizes give -1. The wait also holds back the
    // input below until the scene is drawn.
    ASSERT_EQ(demo::WaitForPicture(program, predicted, mask, milliseconds(20000)).count, 0);
    testx::Rect client = program.ClientRect();
    // Gives the window the keyboard focus the taps need. In an 800 x 600 client area this is the
    // point (400, 580).
    program.Click(client.x + client.width / 2, client.y + client.height - 20);
    ASSERT_TRUE(program.WaitForFocus());

    // The whole title has to match, as "Pellucor | FPS: 59.94" does. Static, so that the lambda
    // can use it without a capture.
    static const std::regex fpsTitle(R"(Pellucor \| FPS: [0-9]+\.[0-9]{2})");
    program.Tap(XK_o, {XK_Alt_L});
    program.Tap(XK_Return);
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return std::regex_match(t, fpsTitle); }))
        << program.Title();
    // The rate changes from frame to frame, and the picture stays that of the scene.
    std::string first = program.Title();
    EXPECT_TRUE(program.WaitForTitle([&](const std::string& t) { return t != first; })) << first;
    demo::Difference shown = demo::WaitForPicture(program, predicted, mask, milliseconds(10000));
    EXPECT_EQ(shown.count, 0) << shown.Describe();

    // The same keys again: the menu entry is a toggle, so the title must fall back to the bare
    // name.
    program.Tap(XK_o, {XK_Alt_L});
    program.Tap(XK_Return);
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }))
        << program.Title();

    GetParam().action(program);
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    // Read after the exit, so that reports written while the process shuts down, such as those on
    // leaks, are included.
    std::string errors = program.Stderr();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Ways, DemoShellTest,
                         testing::Values(Quit{"Exit",
                                              [](testx::Program& p) {
                                                  // Alt+F opens the menu, and the plain x then picks
                                                  // "E&xit" by its mnemonic.
                                                  p.Tap(XK_f, {XK_Alt_L});
                                                  p.Tap(XK_x);
                                              }},
                                         Quit{"CloseBox", [](testx::Program& p) { p.Close(); }}),
                         [](const testing::TestParamInfo<Quit>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

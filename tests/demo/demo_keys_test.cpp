// The arrow keys pan the running demo's view by 0.5 per frame: a tap between two frames moves it once,
// opposite keys held together cancel, a held key moves it on every frame, two keys both act, and keys that an
// open menu takes do not move it at all. Frames cannot be counted from outside, so each picture is matched
// exactly against the predictions for pans that are multiples of 0.5, and the program is frozen while keys
// change so that they change between two frames.
#include <gtest/gtest.h>

#include "model/obj_model.h"
#include "tests/demo/demo_view.h"
#include "tests/support/x_server.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

using demo::Pan;
using demo::Picture;
using std::chrono::milliseconds;

class DemoKeysTest : public testing::Test {
  protected:
    void SetUp() override {
        // A window manager gives the window the keyboard focus, as on a desktop.
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(demo::NoAutoRepeat());
        ASSERT_TRUE(reference.ok());
        ObjModel model;
        ASSERT_TRUE(model.Load((demo::RunDirectory() + "/model.obj").c_str()));
        scene = demo::BareModel::From(model);
        lines = demo::OverlayLines(model.GetObjectCount(), model.GetPointCount(), model.GetFaceCount(), 256);
        ASSERT_TRUE(demo::StartDemo(program, directory));
        mask = {reference.FpsValueArea()};
    }

    Picture Predicted(Pan pan) { return reference.Render(&scene, pan, lines); }

    // Waits for the view to come to rest and finds the pan that it shows among `pans`; -1 if none.
    int RestingPan(const std::vector<Pan>& pans) {
        Picture still = demo::WaitForStill(program, mask);
        if (still.empty()) {
            ADD_FAILURE() << "the view did not come to rest";
            return -1;
        }
        for (size_t i = 0; i < pans.size(); ++i) {
            if (demo::Compare(still, Predicted(pans[i]), mask).count == 0) {
                return static_cast<int>(i);
            }
        }
        still.Save("keys-unmatched.ppm");
        return -1;
    }

    // Holds `keys` from one frame to another, until the view has changed `changes` times (or, with
    // `watchRate`, the printed rate has: proof that frames ran), and lets go of them together.
    void Hold(const std::vector<unsigned long>& keys, int changes, bool watchRate = false) {
        testx::Rect rate = reference.FpsValueArea();
        auto differ = [&](const Picture& a, const Picture& b) {
            if (!watchRate) {
                return demo::Compare(a, b, mask).count != 0;
            }
            for (int y = rate.y; y < rate.y + rate.height; ++y) {
                for (int x = rate.x; x < rate.x + rate.width; ++x) {
                    if (a.At(x, y) != b.At(x, y)) {
                        return true;
                    }
                }
            }
            return false;
        };
        ASSERT_TRUE(demo::Freeze(program));
        for (unsigned long key : keys) {
            program.Key(key, true);
        }
        Picture last = demo::ClientPicture(program);
        ASSERT_TRUE(demo::Thaw(program));
        int seen = 0;
        testx::WaitUntil(
            [&] {
                Picture now = demo::ClientPicture(program);
                if (!now.empty() && differ(now, last)) {
                    ++seen;
                    last = std::move(now);
                }
                return seen >= changes;
            },
            milliseconds(10000));
        ASSERT_TRUE(demo::Freeze(program));
        for (unsigned long key : keys) {
            program.Key(key, false);
        }
        ASSERT_TRUE(demo::Thaw(program));
        ASSERT_GE(seen, changes);
    }

    // Whether the menu bar shows a highlighted title (the menu is active), and whether a popup shows
    // below it, by the colours the layer draws them in.
    bool MenuShown(bool popup) {
        const testx::Rect window = program.WindowRect();
        const testx::Rect area = popup ? testx::Rect{window.x, window.y + 20, 300, 40}
                                       : testx::Rect{window.x, window.y, window.width, 20};
        const uint32_t colour = popup ? 0x979797 : 0x0078D7;
        int count = 0;
        for (uint32_t pixel : program.Screenshot(area)) {
            count += pixel == colour;
        }
        return count > 50;
    }
    // Waits until the printed rate has changed `changes` times: frames ran meanwhile.
    bool FramesRun(int changes) {
        const testx::Rect rate = reference.FpsValueArea();
        const testx::Rect client = program.ClientRect();
        const testx::Rect area = {client.x + rate.x, client.y + rate.y, rate.width, rate.height};
        std::vector<uint32_t> last = program.Screenshot(area);
        int seen = 0;
        return testx::WaitUntil(
            [&] {
                std::vector<uint32_t> now = program.Screenshot(area);
                if (!now.empty() && now != last) {
                    ++seen;
                    last = std::move(now);
                }
                return seen >= changes;
            },
            milliseconds(10000));
    }

    demo::ReferenceView reference;
    demo::BareModel scene;
    std::vector<std::string> lines;
    std::vector<testx::Rect> mask;
    testx::TempDir directory;
    testx::Program program;
};

TEST_F(DemoKeysTest, ArrowKeysPanByHalfAUnitPerFrame) {
    demo::Difference start = demo::WaitForPicture(program, Predicted({}), mask, milliseconds(20000));
    ASSERT_EQ(start.count, 0) << "the first view: " << start.Describe();

    // A tap while no frame runs is seen by the next frame only, as the key's pressed-since bit.
    ASSERT_TRUE(demo::Freeze(program));
    program.Tap(XK_Up);
    ASSERT_TRUE(demo::Thaw(program));
    EXPECT_EQ(RestingPan({{0.0f, 0.0f}, {0.0f, -0.5f}, {0.0f, -1.0f}}), 1) << "a tap moves the view once";

    // Up and Down held together cancel, frame after frame.
    Hold({XK_Up, XK_Down}, 3, true);
    EXPECT_EQ(RestingPan({{0.0f, -0.5f}, {0.0f, 0.0f}, {0.0f, -1.0f}}), 0)
        << "Up and Down together keep the view";

    // A key held alone moves the view on every frame while it is down, and two keys held together
    // both act in each frame: the view comes to rest a whole number of steps of 0.5 along the keys'
    // direction, at least as many as the times the picture changed.
    struct Held {
        std::vector<unsigned long> keys;
        int stepX, stepZ;
    };
    int atX = 0, atZ = -1; // in steps of 0.5, after the tap
    for (const Held& held :
         {Held{{XK_Up}, 0, -1}, Held{{XK_Right, XK_Up}, 1, -1}, Held{{XK_Left, XK_Down}, -1, 1}}) {
        SCOPED_TRACE("keys held: " + std::to_string(held.keys.size()) + ", step (" +
                     std::to_string(held.stepX) + ", " + std::to_string(held.stepZ) + ")");
        Hold(held.keys, 3);
        std::vector<Pan> along;
        for (int frames = 0; frames <= 400; ++frames) {
            along.push_back({0.5f * (atX + held.stepX * frames), 0.5f * (atZ + held.stepZ * frames)});
        }
        int frames = RestingPan(along);
        ASSERT_GE(frames, 3);
        atX += held.stepX * frames;
        atZ += held.stepZ * frames;
    }
}

TEST_F(DemoKeysTest, KeysThatTheMenuTakesDoNotPanTheView) {
    demo::Difference start = demo::WaitForPicture(program, Predicted({}), mask, milliseconds(20000));
    ASSERT_EQ(start.count, 0) << "the first view: " << start.Describe();

    // Through "Options" and "File" with the arrows while frames keep running; Esc closes the popup.
    program.Tap(XK_o, {XK_Alt_L});
    ASSERT_TRUE(testx::WaitUntil([&] { return MenuShown(true); }, milliseconds(5000)));
    for (unsigned long key : {XK_Down, XK_Left, XK_Down, XK_Right, XK_Up}) {
        program.Tap(key);
    }
    program.Key(XK_Down, true);
    EXPECT_TRUE(FramesRun(3));
    program.Key(XK_Down, false);
    program.Tap(XK_Escape);
    ASSERT_TRUE(testx::WaitUntil([&] { return !MenuShown(true) && MenuShown(false); }, milliseconds(5000)));

    // Left moves along the bar and is still held when the second Esc leaves the menu.
    program.Key(XK_Left, true);
    program.Tap(XK_Escape);
    ASSERT_TRUE(testx::WaitUntil([&] { return !MenuShown(false); }, milliseconds(5000)));
    EXPECT_TRUE(FramesRun(3));
    program.Key(XK_Left, false);
    EXPECT_EQ(RestingPan({{0.0f, 0.0f}}), 0) << "the menu's keys left the view as it was";

    // The next press of Left counts: once, between two frames.
    ASSERT_TRUE(demo::Freeze(program));
    program.Tap(XK_Left);
    ASSERT_TRUE(demo::Thaw(program));
    EXPECT_EQ(RestingPan({{0.0f, 0.0f}, {-0.5f, 0.0f}, {-1.0f, 0.0f}}), 1) << "a Left after the menu";
}

} // namespace

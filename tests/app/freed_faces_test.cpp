// A handed-over model past the freed-faces bound, drawn by the program's own frames into a real GL
// context: once compiled it keeps no faces yet draws the same picture, and U reads its file again to
// give the picture U gives a model that kept them; when the file is gone, U leaves the model as it was.
#include "app/app.h"
#include "app/scene_view.h"
#include "tests/support/gl_window.h"
#include "text/text_renderer.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

App theApp;

namespace {

constexpr int kSize = 160;

class FreedFacesTest : public testing::Test {
  protected:
    FreedFacesTest() : window(kSize, kSize) {}

    void SetUp() override {
        if (!window.ok()) {
            GTEST_SKIP() << "no GL context";
        }
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        World::Instance()->Init();
        TextRenderer::Instance()->SetEngine(&theApp);
        App::ModelOptions options;
        options.fit = true;
        theApp.SetModelFile(file, options);
        theApp.ResetView();
        // A wall taller than it is wide: standing it on +Z lays it down.
        std::ofstream(file) << "v 0 0 0\nv 1 0 0\nv 1 4 0\nv 0 4 0\nv 0 0 1\nv 1 0 1\nv 1 4 1\nv 0 4 1\n"
                               "f 1 2 3\nf 1 3 4\nf 5 6 7\nf 5 7 8\nf 1 5 8\nf 1 8 4\nf 2 6 7\nf 2 7 3\n";
    }
    void TearDown() override {
        theApp.StopLoading();
        theApp.model.Clear();
        theApp.SetFreedFaceBytes(GivenFrame::kFreedFaceBytes);
        std::remove(file.c_str());
    }

    // The program's frames, polling for a finished load before each as its main loop does, until
    // `done` holds (then a few more, so that the full frame is on screen); the picture drawn last.
    template <class Done> std::vector<uint32_t> FramesUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int after = 0;
        while (after < 30 && std::chrono::steady_clock::now() < until) {
            theApp.PollModel();
            theApp.Frame();
            after += done() ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(after, 30) << "timed out";
        return window.ReadPixels();
    }
    std::vector<uint32_t> Open() {
        theApp.OpenModel(file);
        return FramesUntil([] { return theApp.model.GetObjectCount() == 1; });
    }

    static size_t FacesHeld() {
        size_t faces = 0;
        for (const ModelObject& object : theApp.model.objects) {
            faces += object.faces.size();
        }
        return faces;
    }

    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            count += a[i] != b[i] ? 1 : 0;
        }
        return count;
    }

    const std::string file = "/tmp/freed_faces_test." + std::to_string(getpid()) + ".obj";
    testx::GlWindow window;
};

TEST_F(FreedFacesTest, ALargeModelDrawsWithoutItsFacesAndUReadsItAgain) {
    // Under the bound the faces stay and U places the model in place.
    const std::vector<uint32_t> kept = Open();
    EXPECT_FALSE(theApp.FacesFreed());
    EXPECT_EQ(FacesHeld(), 8u);
    theApp.ToggleUp();
    const std::vector<uint32_t> keptUp = FramesUntil([] { return true; });
    EXPECT_GT(Differing(kept, keptUp), 100) << "U changed nothing";
    theApp.ToggleUp();

    theApp.SetFreedFaceBytes(0);
    Open();
    const std::vector<uint32_t> freedShown = FramesUntil([] { return theApp.FacesFreed(); });
    EXPECT_EQ(FacesHeld(), 0u);
    EXPECT_EQ(theApp.model.GetFaceCount(), 8);
    EXPECT_LE(Differing(kept, freedShown), 4);

    theApp.ToggleUp();
    const float turnedBefore = theApp.model.objects[0].rotationAngle;
    const std::vector<uint32_t> freedUp = FramesUntil(
        [&] { return theApp.model.objects[0].rotationAngle != turnedBefore && theApp.FacesFreed(); });
    EXPECT_EQ(FacesHeld(), 0u);
    EXPECT_LE(Differing(keptUp, freedUp), 4);

    // The file gone, U says why on stderr and the model stays placed as it is, Z up.
    std::remove(file.c_str());
    testing::internal::CaptureStderr();
    theApp.ToggleUp();
    const auto pressed = std::chrono::steady_clock::now();
    const std::vector<uint32_t> gone =
        FramesUntil([&] { return std::chrono::steady_clock::now() - pressed > std::chrono::seconds(1); });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file), std::string::npos) << said;
    EXPECT_LE(Differing(keptUp, gone), 4);
    ASSERT_NE(theApp.UpNote(), nullptr);
    EXPECT_EQ(std::string(theApp.UpNote()).rfind("+Z is up", 0), 0u);
}

} // namespace

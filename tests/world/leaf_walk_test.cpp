// The walk for a handed-over model against World::Render in a real GL context, seen from the demo's
// starting camera: copies out of view are left out and the picture stays the same, also for a model
// that reaches far beyond its leaf, whether drawn in one step or a part at a time; a walk told to draw
// boxes ends at once; a lit walk lights each copy as World::Render does and leaves the lighting off
// between its steps. The copies it counts are those drawn, in full, simplified or as boxes, never those
// left out. Given levels of detail, near copies are drawn finer than far ones, each at most a pixel or
// two off the full picture, and every copy in the coarsest level once the frame's time is spent.
#include "app/app.h"
#include "app/scene_view.h"
#include "engine/camera.h"
#include "engine/copy_lighting.h"
#include "model/compiled_model.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"
#include "tests/support/shapes.h"
#include "world/leaf_walk.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

App theApp;

namespace {

using Clock = LeafWalk::Clock;

// A box of `count` slabs from (x0, 0, z0) to (x1, h, z1), two triangles a side.
ModelObject Block(float x0, float x1, float z0, float z1, float h, int count = 1) {
    ModelObject object;
    for (int i = 0; i < count; ++i) {
        const float y0 = h * static_cast<float>(i) / static_cast<float>(count);
        const float y1 = h * static_cast<float>(i + 1) / static_cast<float>(count);
        const float quads[4][4][3] = {
            {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
            {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}},
            {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
            {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}},
        };
        for (const auto& quad : quads) {
            static const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& corners : halves) {
                Face face;
                for (int k = 0; k < 3; ++k) {
                    for (int a = 0; a < 3; ++a) {
                        face.corners[k].position[a] = quad[corners[k]][a];
                    }
                }
                object.faces.push_back(face);
            }
        }
    }
    return object;
}

class LeafWalkTest : public testing::Test {
  protected:
    explicit LeafWalkTest(int width = 160, int height = 120) : window(width, height) {}

    void SetUp() override {
        if (!window.ok()) {
            GTEST_SKIP() << "no GL context";
        }
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, static_cast<double>(window.width()) / window.height(), 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        World::Instance()->Init();
    }
    void TearDown() override {
        theApp.model.Clear();
        theApp.SetModelFile("model.obj", App::ModelOptions());
    }

    // The scene as the demo sets it up before the world, from its start view or from `eye`.
    void BeginScene(const Vec3* eye = nullptr) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        Camera camera;
        SetStartView(camera);
        if (eye) {
            camera.Set(camera.target, *eye, camera.up);
        }
        ApplySceneView(camera);
    }

    std::vector<uint32_t> Immediate() {
        BeginScene();
        theApp.renderedCopies = 0;
        World::Instance()->Render();
        return window.ReadPixels();
    }

    // The walk drawn with each step given `slice`; the number of steps it took, and whether the lighting
    // was on after any of them.
    std::vector<uint32_t> Walked(const CompiledModel& compiled, Clock::duration slice, LeafWalk& walk,
                                 int& steps, CopyLighting lighting = CopyLighting(),
                                 bool* litAfter = nullptr) {
        BeginScene();
        World::Instance()->ApplyOrigin();
        walk.Begin(*World::Instance(), compiled, false, lighting);
        bool lit = false;
        for (steps = 1;; ++steps) {
            const bool done = walk.Step(Clock::now() + slice, LeafWalk::Fallback::None);
            lit = lit || glIsEnabled(GL_LIGHTING);
            if (done) {
                break;
            }
        }
        if (litAfter != nullptr) {
            *litAfter = lit;
        }
        return window.ReadPixels();
    }

    testx::GlWindow window;
};

TEST_F(LeafWalkTest, CopiesOutOfViewAreLeftOutAndThePictureStaysTheSame) {
    struct {
        const char* name;
        std::vector<ModelObject> objects;
        bool mostOutOfView;
    } cases[] = {
        {"a tower on the leaf", {Block(1.0f, 3.0f, 1.0f, 3.0f, 6.0f, 5)}, true},
        // A wall from far left to far right of every leaf: leaves out of view still show theirs.
        {"a wall across the map", {Block(-120.0f, 120.0f, 2.0f, 2.5f, 1.5f, 3)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.model.objects = c.objects;
        CompiledModel compiled;
        compiled.Build(theApp.model, CompiledModel::DisplayLists);
        while (!compiled.CompileStep(Clock::now())) {
        }
        const std::vector<uint32_t> want = Immediate();
        LeafWalk walk;
        int steps = 0;
        EXPECT_EQ(Walked(compiled, std::chrono::hours(1), walk, steps), want);
        EXPECT_EQ(steps, 1);
        // The count is of the copies drawn: those left out are not among them.
        EXPECT_EQ(walk.Copies(), 256 - walk.Culled());
        EXPECT_EQ(walk.Full(), walk.Copies());
        EXPECT_EQ(walk.Culled() > 128, c.mostOutOfView) << walk.Culled();
        // A part a step: a step for each copy drawn (and one for the leaves left out after the last),
        // the same picture.
        EXPECT_EQ(Walked(compiled, Clock::duration::zero(), walk, steps), want);
        EXPECT_GE(steps, 256 - walk.Culled());
        EXPECT_LE(steps, 257 - walk.Culled());
        compiled.Release();
    }
}

// Looking straight down far past the map's edge, where only the copies of a model set 150 units off
// its leaf lie: each copy is kept or left out by where it lies, so those in view are drawn.
TEST_F(LeafWalkTest, CopiesFarFromTheirLeavesAreDrawnWhereTheyLie) {
    theApp.model.objects = {Block(0.0f, 2.0f, 150.0f, 152.0f, 6.0f)};
    CompiledModel compiled;
    compiled.Build(theApp.model, CompiledModel::DisplayLists);
    while (!compiled.CompileStep(Clock::now())) {
    }
    const auto look = [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(0.0, 30.0, 150.0, 0.0, 0.0, 150.0, 0.0, 0.0, -1.0);
    };
    look();
    World::Instance()->Render();
    const std::vector<uint32_t> want = window.ReadPixels();
    const long drawn = std::count_if(want.begin(), want.end(), [&](uint32_t p) { return p != want[0]; });
    EXPECT_GT(drawn, 500) << "copies in view";
    look();
    World::Instance()->ApplyOrigin();
    LeafWalk walk;
    walk.Begin(*World::Instance(), compiled, false);
    while (!walk.Step(Clock::now() + std::chrono::hours(1), LeafWalk::Fallback::None)) {
    }
    EXPECT_EQ(window.ReadPixels(), want);
    EXPECT_GT(walk.Culled(), 128);
    compiled.Release();
}

TEST_F(LeafWalkTest, BoxesEndTheWalkInOneStep) {
    theApp.model.objects = {Block(1.0f, 3.0f, 1.0f, 3.0f, 6.0f, 5)};
    CompiledModel compiled;
    compiled.Build(theApp.model, CompiledModel::Immediate);
    BeginScene();
    World::Instance()->ApplyOrigin();
    LeafWalk walk;
    walk.Begin(*World::Instance(), compiled, true);
    EXPECT_FALSE(walk.Step(Clock::now(), LeafWalk::Fallback::None));
    EXPECT_TRUE(walk.Step(Clock::now(), LeafWalk::Fallback::Boxes));
    // The nearest copy, of one part, was drawn in full before the boxes; boxes count as drawn copies.
    EXPECT_GT(walk.Culled(), 0);
    EXPECT_EQ(walk.Full(), 1);
    EXPECT_EQ(walk.Boxes(), 255 - walk.Culled());
    EXPECT_EQ(walk.Copies(), 256 - walk.Culled());
    compiled.Release();
}

// Two objects under different transforms give two parts, so that a step of no time ends between the
// parts of a copy.
TEST_F(LeafWalkTest, ALitWalkLightsEachCopyAsTheWorldDoesAndNotWhatFollows) {
    std::vector<ModelObject> objects = {Block(1.0f, 3.0f, 1.0f, 3.0f, 6.0f, 5),
                                        Block(4.0f, 5.0f, 1.0f, 2.0f, 3.0f)};
    objects[1].translation[1] = 0.5f;
    theApp.model.objects = objects;
    CompiledModel compiled;
    compiled.Build(theApp.model, CompiledModel::DisplayLists);
    while (!compiled.CompileStep(Clock::now())) {
    }
    ASSERT_EQ(compiled.PartCount(), 2u);
    const std::vector<uint32_t> unlit = Immediate();
    const CopyLighting lighting(true);
    lighting.SetUp();
    App::ModelOptions shaded;
    shaded.shade = true;
    theApp.SetModelFile("model.obj", shaded);
    const std::vector<uint32_t> want = Immediate();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    ASSERT_NE(want, unlit);

    LeafWalk walk;
    int steps = 0;
    bool litAfter = true;
    EXPECT_EQ(Walked(compiled, Clock::duration::zero(), walk, steps, lighting, &litAfter), want);
    EXPECT_GE(steps, 2 * (256 - walk.Culled()));
    EXPECT_FALSE(litAfter);
    compiled.Release();
}

// In a window of the demo's size, where a lumpy ball's levels are finer than a pixel for far copies only.
class LeafWalkLevelsTest : public LeafWalkTest {
  protected:
    LeafWalkLevelsTest() : LeafWalkTest(800, 600) {}

    void SetUp() override {
        LeafWalkTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        theApp.model.objects = {testshape::LumpyBall(3.0f, 3.45f, 3.0f, 120, 160)};
        compiled.Build(theApp.model, CompiledModel::DisplayLists);
        while (!compiled.CompileStep(Clock::now())) {
        }
        ASSERT_TRUE(levels.Build(theApp.model));
        levels.Attach(theApp.model);
        ASSERT_EQ(levels.Count(), 2u);
    }
    void TearDown() override {
        compiled.Release();
        levels.Release();
        LeafWalkTest::TearDown();
    }

    std::vector<uint32_t> Walked(LeafWalk& walk, const ModelLevels* given, LeafWalk::Fallback fallback,
                                 Vec3 eye) {
        BeginScene(&eye);
        World::Instance()->ApplyOrigin();
        walk.Begin(*World::Instance(), compiled, true, CopyLighting(), given);
        while (!walk.Step(Clock::now() + std::chrono::hours(1), fallback)) {
        }
        return window.ReadPixels();
    }

    CompiledModel compiled;
    ModelLevels levels;
};

TEST_F(LeafWalkLevelsTest, NearCopiesAreDrawnFinerAndThePictureStaysWithinAPixelOrTwo) {
    // Low over the map: the nearest copies a few units away, the farthest many; and a little farther
    // back, where the nearest are already in the finer level.
    const struct {
        Vec3 eye;
        int nearest, farthest;
    } views[] = {{Vec3(50.0f, 4.0f, 54.0f), -1, -1}, {Vec3(50.0f, 3.0f, 60.0f), 0, 1}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.eye.z);
        LeafWalk walk;
        // Levels not yet compiled are passed over.
        levels.Release();
        ASSERT_TRUE(levels.Build(theApp.model));
        levels.Attach(theApp.model);
        const std::vector<uint32_t> full = Walked(walk, &levels, LeafWalk::Fallback::None, view.eye);
        EXPECT_EQ(walk.Full(), walk.Copies());
        while (!levels.CompileStep(Clock::now())) {
        }

        const std::vector<uint32_t> chosen = Walked(walk, &levels, LeafWalk::Fallback::None, view.eye);
        EXPECT_EQ(walk.Copies(), 256 - walk.Culled());
        EXPECT_EQ(walk.Boxes(), 0);
        // Nearest first: the nearest copy as fine as it must be, the farthest as coarse as it may.
        int counts[3] = {0, 0, 0}, first = -2, last = -2;
        for (size_t i = 0; i < walk.LeafCount(); ++i) {
            if (walk.Visible(i)) {
                last = walk.ChosenLevel(i);
                first = first == -2 ? last : first;
                ++counts[last + 1];
            }
        }
        std::printf("copies in full %d, in level 0 %d, in level 1 %d\n", counts[0], counts[1], counts[2]);
        EXPECT_EQ(first, view.nearest);
        EXPECT_EQ(last, view.farthest);
        EXPECT_EQ(counts[0], walk.Full());
        EXPECT_EQ(counts[1] + counts[2], walk.Simplified());
        EXPECT_LE(testx::Displacement(full, chosen, window.width(), window.height()), 2);
        EXPECT_LE(testx::Displacement(chosen, full, window.width(), window.height()), 2);

        // Out of time: every copy in the coarsest level, none in full nor as a box.
        Walked(walk, &levels, LeafWalk::Fallback::Coarsest, view.eye);
        EXPECT_EQ(walk.Simplified(), 256 - walk.Culled());
        EXPECT_EQ(walk.Full() + walk.Boxes(), 0);
        // Without levels, the same fallback draws boxes.
        Walked(walk, nullptr, LeafWalk::Fallback::Coarsest, view.eye);
        EXPECT_EQ(walk.Boxes(), 256 - walk.Culled());
    }
}

} // namespace

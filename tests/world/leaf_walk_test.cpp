// The walk for a handed-over model against World::Render in a real GL context, seen from the demo's
// starting camera: copies out of view are left out and the picture stays the same, also for a model
// that reaches far beyond its leaf, whether drawn in one step or a part at a time; a walk told to draw
// boxes ends at once. The copies it counts are those drawn, in full or as boxes, never those left out.
#include "app/app.h"
#include "engine/camera.h"
#include "model/compiled_model.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"
#include "world/leaf_walk.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <chrono>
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
    void SetUp() override {
        if (!window.ok()) {
            GTEST_SKIP() << "no GL context";
        }
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 4.0 / 3.0, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        World::Instance()->Init();
    }
    void TearDown() override { theApp.model.Clear(); }

    // The scene as the demo sets it up before the world: camera, turn and shift.
    void BeginScene() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        Camera camera;
        camera.Set(Vec3(50.0f, 1.0f, 50.0f), Vec3(50.0f, 70.0f, 70.0f), Vec3(0.0f, 1.0f, 0.0f));
        camera.Apply();
        glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
        glTranslatef(10.0f, 0.0f, 10.0f);
    }

    std::vector<uint32_t> Immediate() {
        BeginScene();
        theApp.renderedCopies = 0;
        World::Instance()->Render();
        return window.ReadPixels();
    }

    // The walk drawn with each step given `slice`; the number of steps it took.
    std::vector<uint32_t> Walked(const CompiledModel& compiled, Clock::duration slice, LeafWalk& walk,
                                 int& steps) {
        BeginScene();
        World::Instance()->ApplyOrigin();
        walk.Begin(*World::Instance(), compiled, false);
        for (steps = 1; !walk.Step(Clock::now() + slice, LeafWalk::Fallback::None); ++steps) {
        }
        return window.ReadPixels();
    }

    testx::GlWindow window{160, 120};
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

} // namespace

// The levels of detail of a model against its full drawing in a real GL context: each level, seen from
// the distance at which its error spans one pixel, shows the picture of the full model but for pixels
// at its edges, none moved more than a couple of pixels; the levels thin out by about ten each, keep a few
// hundred triangles at least, grow their error with the transform's scale, and are dropped when the model
// attached is not the one they were made from. Objects under other transforms are simplified and drawn
// apart, a small one kept whole.
#include "model/model_levels.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"
#include "tests/support/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSide = 200;

class ModelLevelsTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!window.ok()) {
            GTEST_SKIP() << "no GL context";
        }
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
    }

    // The model in white on black, its nearest point `depth` in front of the eye; `level` -1 is in full.
    std::vector<uint32_t> Picture(const Model& model, const ModelLevels& levels, int level, float depth) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(0.0f, -3.0f, -(depth + 3.45f));
        glColor3f(1.0f, 1.0f, 1.0f);
        if (level < 0) {
            model.Render();
        } else {
            levels.Render(static_cast<size_t>(level));
        }
        return window.ReadPixels();
    }

    testx::GlWindow window{kSide, kSide};
};

TEST_F(ModelLevelsTest, EachLevelAtItsDistanceShowsTheFullPictureButForAFewPixels) {
    Model model;
    model.objects = {testshape::LumpyBall(0.0f, 3.0f, 0.0f, 120, 160)};
    ModelLevels levels;
    ASSERT_TRUE(levels.Build(model));
    levels.Attach(model);
    while (!levels.CompileStep(std::chrono::steady_clock::now())) {
    }
    ASSERT_GE(levels.Count(), 2u);
    // A unit length one unit in front of the eye spans this many pixels.
    const float pixelsAtUnitDepth = static_cast<float>(kSide) / 2.0f / std::tan(22.5f * 3.14159265f / 180.0f);
    size_t before = model.objects[0].faces.size();
    float error = 0.0f;
    for (size_t level = 0; level < levels.Count(); ++level) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(levels.Ready(level));
        EXPECT_LE(levels.Triangles(level), before / 5);
        EXPECT_GE(levels.Triangles(level), ModelLevels::kMinTriangles);
        EXPECT_GT(levels.Error(level), error);
        before = levels.Triangles(level);
        error = levels.Error(level);

        const float depth = error * pixelsAtUnitDepth;
        const std::vector<uint32_t> full = Picture(model, levels, -1, depth);
        const std::vector<uint32_t> simplified = Picture(model, levels, static_cast<int>(level), depth);
        int covered = 0, differ = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            covered += full[i] != 0;
            differ += full[i] != simplified[i];
        }
        std::printf("level %zu: %zu triangles, error %.5f, at depth %.2f: %d of %d pixels differ, at most %d "
                    "pixels from where the full picture has them\n",
                    level, levels.Triangles(level), error, depth, differ, covered,
                    testx::Displacement(full, simplified, kSide, kSide));
        EXPECT_GT(covered, 200);
        EXPECT_LE(testx::Displacement(full, simplified, kSide, kSide), 2);
        EXPECT_LE(testx::Displacement(simplified, full, kSide, kSide), 2);
        EXPECT_LE(differ, covered / 20);
    }
    levels.Release();
}

// Objects under different transforms are simplified apart and drawn under their own transforms; one
// too small to simplify is kept whole in every level.
TEST_F(ModelLevelsTest, RunsOfOtherTransformsKeepTheirOwnAndSmallOnesStayWhole) {
    Model model;
    model.objects = {testshape::LumpyBall(0.0f, 3.0f, 0.0f, 120, 160),
                     testshape::LumpyBall(0.0f, 0.0f, 0.0f, 10, 12),
                     testshape::LumpyBall(0.0f, 3.0f, 0.0f, 120, 160)};
    model.SetTranslation(&model.objects[1], 5.0f, 3.0f, 0.0f);
    model.SetScale(&model.objects[1], 0.3f, 0.3f, 0.3f);
    model.SetTranslation(&model.objects[2], -5.0f, 1.5f, 0.0f);
    model.SetScale(&model.objects[2], 0.5f, 0.5f, 0.5f);
    ModelLevels levels;
    ASSERT_TRUE(levels.Build(model));
    levels.Attach(model);
    while (!levels.CompileStep(std::chrono::steady_clock::now())) {
    }
    ASSERT_GE(levels.Count(), 1u);
    // The second ball is 240 triangles, kept as they are; each big one loses about nine tenths.
    const size_t big = model.objects[0].faces.size();
    EXPECT_GT(levels.Triangles(0), 240u + 2 * big / 20);
    EXPECT_LT(levels.Triangles(0), 240u + 2 * big / 5);
    const float pixelsAtUnitDepth = static_cast<float>(kSide) / 2.0f / std::tan(22.5f * 3.14159265f / 180.0f);
    // Farther than the error asks, so that the balls beside the first are in view.
    const float depth = 4.0f * levels.Error(0) * pixelsAtUnitDepth;
    const std::vector<uint32_t> full = Picture(model, levels, -1, depth);
    const std::vector<uint32_t> simplified = Picture(model, levels, 0, depth);
    EXPECT_LE(testx::Displacement(full, simplified, kSide, kSide), 2);
    EXPECT_LE(testx::Displacement(simplified, full, kSide, kSide), 2);
    levels.Release();
}

TEST_F(ModelLevelsTest, ErrorFollowsTheScaleAndOtherFacesDropTheLevels) {
    Model model;
    model.objects = {testshape::LumpyBall(0.0f, 3.0f, 0.0f, 60, 80)};
    ModelLevels levels;
    ASSERT_TRUE(levels.Build(model));
    levels.Attach(model);
    ASSERT_GE(levels.Count(), 1u);
    const float error = levels.Error(0);
    model.SetScale(&model.objects[0], 0.5f, -4.0f, 2.0f);
    EXPECT_FLOAT_EQ(levels.Error(0), 4.0f * error);

    // The same number of faces, one corner moved: not the model the levels were made from.
    model.objects[0].faces[0].corners[0].position[1] += 1.0f;
    levels.Attach(model);
    EXPECT_EQ(levels.Count(), 0u);
    EXPECT_TRUE(levels.CompileStep(std::chrono::steady_clock::now()));

    // Too few triangles for a level of a few hundred.
    Model small;
    small.objects = {testshape::LumpyBall(0.0f, 3.0f, 0.0f, 20, 30)};
    ASSERT_TRUE(levels.Build(small));
    EXPECT_EQ(levels.Count(), 0u);
    const std::atomic<bool> stop = true;
    EXPECT_FALSE(levels.Build(model, &stop));
    EXPECT_EQ(levels.Count(), 0u);
}

} // namespace

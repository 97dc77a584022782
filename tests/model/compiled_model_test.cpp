// The compiled forms of a model against Model::Render in a real GL context: the same pixels, lit, so
// that every vertex's normal shows, in each form and for models that are batched, cut into several
// parts, or carry transforms; the memory bound; the box the culling relies on; the current normal and
// texture coordinate a copy leaves.
#include "model/compiled_model.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 96;

// A strip of `count` triangles across x in [-1, 1] at depth z, each corner with a normal of its own
// that tilts with x, so that lighting tells the normals apart.
ModelObject Strip(size_t count, float z, float y0 = -0.5f) {
    ModelObject object;
    for (size_t i = 0; i < count; ++i) {
        const float x0 = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(count);
        const float x1 = -1.0f + 2.0f * static_cast<float>(i + 1) / static_cast<float>(count);
        Face face;
        const float corners[3][2] = {{x0, y0}, {x1, y0}, {x0, y0 + 1.0f}};
        for (int k = 0; k < 3; ++k) {
            Vertex& v = face.corners[k];
            v.position[0] = corners[k][0];
            v.position[1] = corners[k][1];
            v.position[2] = z;
            v.texCoord[0] = corners[k][0];
            v.texCoord[1] = static_cast<float>(k);
            v.normal = Vec3(corners[k][0], 0.3f * static_cast<float>(k), 1.0f);
        }
        object.faces.push_back(face);
    }
    return object;
}

std::vector<uint32_t> Draw(testx::GlWindow& window, const Model& model, const CompiledModel* compiled) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -1.5, 1.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (compiled) {
        compiled->Render();
    } else {
        model.Render();
    }
    return window.ReadPixels();
}

void Compile(CompiledModel& compiled) {
    while (!compiled.CompileStep(std::chrono::steady_clock::now())) {
    }
}

class CompiledModelTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!window.ok()) {
            GTEST_SKIP() << "no GL context";
        }
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        glEnable(GL_COLOR_MATERIAL);
        const float direction[4] = {0.6f, 0.3f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glColor4f(0.9f, 0.7f, 0.4f, 1.0f);
    }
    testx::GlWindow window{kSize, kSize};
};

struct Case {
    std::string name;
    std::vector<ModelObject> objects;
    size_t parts; // in a compiled form
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"one object", {Strip(40, 0.0f)}, 1});
    // Three objects with no transform, one without faces among them: one part.
    cases.push_back({"batched", {Strip(10, 0.1f), ModelObject(), Strip(7, -0.2f, -1.2f)}, 1});
    // Cut at the part size, the last part short.
    cases.push_back({"several parts", {Strip(2 * CompiledModel::kPartTriangles + 5, 0.0f)}, 3});
    // A transformed object between two plain ones: three runs, each under its own transform.
    Case moved{"transforms", {Strip(12, 0.0f), Strip(12, 0.5f), Strip(12, -0.5f, -1.3f)}, 3};
    Model setter;
    setter.SetTranslation(&moved.objects[1], 0.2f, 0.4f, 0.0f);
    setter.SetRotation(&moved.objects[1], 30.0f, 0.0f, 0.0f, 1.0f);
    setter.SetScale(&moved.objects[1], 0.5f, 0.8f, 1.0f);
    cases.push_back(moved);
    // Transforms alike but for one of their values: each object a part of its own.
    Case scaled{"only the scale differs", {Strip(12, 0.0f), Strip(12, 0.5f)}, 2};
    setter.SetTranslation(&scaled.objects[0], 0.1f, 0.0f, 0.0f);
    setter.SetTranslation(&scaled.objects[1], 0.1f, 0.0f, 0.0f);
    setter.SetScale(&scaled.objects[0], 0.6f, 0.6f, 1.0f);
    setter.SetScale(&scaled.objects[1], 0.6f, 0.9f, 1.0f);
    cases.push_back(scaled);
    Case turned{"only the axis differs", {Strip(12, 0.0f), Strip(12, 0.5f)}, 2};
    setter.SetRotation(&turned.objects[0], 20.0f, 0.0f, 0.0f, 1.0f);
    setter.SetRotation(&turned.objects[1], 20.0f, 1.0f, 0.0f, 0.0f);
    cases.push_back(turned);
    return cases;
}

TEST_F(CompiledModelTest, EveryFormDrawsWhatRenderDraws) {
    for (const Case& c : Cases()) {
        Model model;
        model.objects = c.objects;
        const std::vector<uint32_t> want = Draw(window, model, nullptr);
        for (CompiledModel::Kind kind :
             {CompiledModel::DisplayLists, CompiledModel::VertexArrays, CompiledModel::Immediate}) {
            SCOPED_TRACE(c.name + ", form " + std::to_string(kind));
            CompiledModel compiled;
            EXPECT_EQ(compiled.Build(model, kind), kind);
            EXPECT_EQ(compiled.PartCount(), c.parts);
            // Drawn part compiled, part not, then whole.
            compiled.CompileStep(std::chrono::steady_clock::now());
            EXPECT_EQ(Draw(window, model, &compiled), want);
            Compile(compiled);
            EXPECT_EQ(Draw(window, model, &compiled), want);
            compiled.Release();
        }
    }
}

TEST_F(CompiledModelTest, AModelOverTheBoundDrawsFromArraysOrInImmediateMode) {
    Model model;
    model.objects = {Strip(1000, 0.0f)};
    const size_t listBytes = CompiledModel::NeededBytes(CompiledModel::DisplayLists, 1000, 0);
    ASSERT_EQ(listBytes, CompiledModel::kListBytesPerMillion / 1000);
    CompiledModel compiled;
    EXPECT_EQ(compiled.Build(model, CompiledModel::DisplayLists, listBytes), CompiledModel::DisplayLists);
    // Arrays of a single object point into its faces and take nothing.
    EXPECT_EQ(compiled.Build(model, CompiledModel::DisplayLists, listBytes - 1), CompiledModel::VertexArrays);
    EXPECT_EQ(compiled.Bytes(), 0u);
    EXPECT_EQ(compiled.Build(model, CompiledModel::VertexArrays, 0), CompiledModel::VertexArrays);
    // Two objects under one transform share a part whose arrays are copied: 96 bytes a triangle.
    model.objects.push_back(Strip(1000, 0.0f));
    EXPECT_EQ(compiled.Build(model, CompiledModel::DisplayLists, 1000), CompiledModel::Immediate);
    EXPECT_EQ(compiled.Bytes(), 0u);
    EXPECT_EQ(compiled.Build(model, CompiledModel::VertexArrays, 1000), CompiledModel::Immediate);
    const std::vector<uint32_t> want = Draw(window, model, nullptr);
    Compile(compiled);
    EXPECT_EQ(Draw(window, model, &compiled), want);
    compiled.Release();
}

TEST_F(CompiledModelTest, TheBoxHoldsEveryCornerUnderItsTransform) {
    Model model;
    model.objects = {Strip(4, 0.0f), Strip(4, 2.0f)};
    // The second strip (x -1..1, y -0.5..0.5, z 2) scaled by 2, turned 90 degrees about y, moved up 3:
    // x = 2 z = 4, y from 2 to 4, z = -2 x from -2 to 2.
    model.SetScale(&model.objects[1], 2.0f, 2.0f, 2.0f);
    model.SetRotation(&model.objects[1], 90.0f, 0.0f, 1.0f, 0.0f);
    model.SetTranslation(&model.objects[1], 0.0f, 3.0f, 0.0f);
    CompiledModel compiled;
    compiled.Build(model, CompiledModel::DisplayLists);
    float low[3], high[3];
    ASSERT_TRUE(compiled.Box(low, high));
    const float wantLow[3] = {-1.0f, -0.5f, -2.0f}, wantHigh[3] = {4.0f, 4.0f, 2.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(low[k], wantLow[k], 1e-4f) << k;
        EXPECT_NEAR(high[k], wantHigh[k], 1e-4f) << k;
    }
    // No triangles, or a box that is not finite: nothing to cull by.
    model.SetTranslation(&model.objects[1], NAN, 0.0f, 0.0f);
    compiled.Build(model, CompiledModel::DisplayLists);
    EXPECT_FALSE(compiled.Box(low, high));
    Model empty;
    empty.objects.resize(2);
    compiled.Build(empty, CompiledModel::DisplayLists);
    EXPECT_FALSE(compiled.Box(low, high));
    EXPECT_EQ(compiled.PartCount(), 0u);
    compiled.Release();
}

// What follows a copy, the leaf's ground quad, takes the current normal and texture coordinate.
TEST_F(CompiledModelTest, ACopyLeavesTheNormalAndTexCoordOfTheLastCorner) {
    Model model;
    model.objects = {Strip(3, 0.0f), Strip(5, 0.2f), ModelObject()};
    const Vertex& last = model.objects[1].faces.back().corners[2];
    for (CompiledModel::Kind kind : {CompiledModel::DisplayLists, CompiledModel::VertexArrays}) {
        CompiledModel compiled;
        compiled.Build(model, kind);
        Compile(compiled);
        glNormal3f(9.0f, 9.0f, 9.0f);
        glTexCoord2f(9.0f, 9.0f);
        compiled.Render();
        float normal[4], texCoord[4];
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
        EXPECT_EQ(normal[0], last.normal.x) << kind;
        EXPECT_EQ(normal[1], last.normal.y) << kind;
        EXPECT_EQ(normal[2], last.normal.z) << kind;
        EXPECT_EQ(texCoord[0], last.texCoord[0]) << kind;
        EXPECT_EQ(texCoord[1], last.texCoord[1]) << kind;
        compiled.Release();
    }
}

} // namespace

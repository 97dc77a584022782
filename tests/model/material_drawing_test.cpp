// A model's materials drawn in a real GL context: each look of a run (texture, Kd, vertex colours, the
// leaf's colour) in every compiled form, against a picture the test draws itself with plain GL calls
// (its own texture object, colours and begin/end pairs), flat and lit; the state a copy leaves; an
// image of a size that is no power of two.
#include "model/compiled_model.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <cstdint>
#include <vector>

namespace {

constexpr int kSize = 96;
const float kLeaf[4] = {0.9f, 0.7f, 0.4f, 1.0f};

// Quad `i` of a row of four across x in [-1, 1], as two triangles, texture coordinates 0 to 1.
void AddQuad(ModelObject& object, int i, float z) {
    const float x0 = -1.0f + 0.5f * static_cast<float>(i), x1 = x0 + 0.5f;
    const float corners[4][4] = {{x0, -0.5f, 0, 0}, {x1, -0.5f, 1, 0}, {x1, 0.5f, 1, 1}, {x0, 0.5f, 0, 1}};
    static const int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const int* triangle : kTriangles) {
        Face face;
        for (int k = 0; k < 3; ++k) {
            const float* c = corners[triangle[k]];
            face.corners[k].position[0] = c[0];
            face.corners[k].position[1] = c[1] + (i % 2 == 0 ? 0.0f : 0.2f);
            face.corners[k].position[2] = z;
            face.corners[k].texCoord[0] = c[2];
            face.corners[k].texCoord[1] = c[3];
            face.corners[k].normal = Vec3(c[0] * 0.5f, c[1], 1.0f);
        }
        object.faces.push_back(face);
    }
}

// Colours of the corners of the vertex-coloured quad, by corner position.
std::uint32_t CornerColour(const Vertex& v) {
    return v.position[1] < 0
               ? (v.position[0] < 0.1f ? PackColour(255, 0, 0, 255) : PackColour(0, 255, 0, 255))
               : (v.position[0] < 0.1f ? PackColour(0, 0, 255, 255) : PackColour(255, 255, 255, 255));
}

const std::uint8_t kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Object 0, coloured: a textured quad, a Kd quad, a quad of vertex colours. Object 1: a quad without
// material, and one of a material with neither Kd nor a map: both the leaf's colour.
Model MaterialModel() {
    Model model;
    model.objects.resize(2);
    for (int i = 0; i < 3; ++i) {
        AddQuad(model.objects[0], i, 0.0f);
    }
    AddQuad(model.objects[1], 3, 0.0f);
    AddQuad(model.objects[1], 2, -0.3f);
    for (size_t f = 0; f < model.objects[0].faces.size(); ++f) {
        for (const Vertex& v : model.objects[0].faces[f].corners) {
            model.objects[0].colours.push_back(CornerColour(v));
        }
    }
    model.objects[0].runs = {{0, 0, true}, {2, 1, true}, {4, -1, true}};
    model.objects[1].runs = {{0, -1}, {2, 2}};
    model.materials.resize(3);
    model.materials[0].image = 0;
    model.materials[0].hasDiffuse = true;
    model.materials[1].hasDiffuse = true;
    model.materials[1].diffuse[0] = 0.1f;
    model.materials[1].diffuse[1] = 0.3f;
    model.materials[1].diffuse[2] = 0.9f;
    for (Material& m : model.materials) {
        m.specular[0] = m.specular[1] = m.specular[2] = 0.5f;
        m.shininess = 20.0f;
    }
    MaterialImage image;
    image.width = 2;
    image.height = 2;
    image.rgba.assign(kTexels, kTexels + 16);
    model.images.push_back(image);
    return model;
}

void SetView() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -1.5, 1.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4fv(kLeaf);
}

// The reference: the same triangles with the state set by hand, and a texture of the test's own.
std::vector<uint32_t> DrawByHand(testx::GlWindow& window, const Model& model) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels);
    glBindTexture(GL_TEXTURE_2D, 0);
    SetView();
    const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const auto quad = [&](const ModelObject& object, size_t first, bool colours) {
        glBegin(GL_TRIANGLES);
        for (size_t f = first; f < first + 2; ++f) {
            for (const Vertex& v : object.faces[f].corners) {
                if (colours) {
                    const uint32_t c = CornerColour(v);
                    GLubyte bytes[4];
                    std::memcpy(bytes, &c, 4);
                    glColor4ub(bytes[0], bytes[1], bytes[2], bytes[3]);
                }
                glNormal3f(v.normal.x, v.normal.y, v.normal.z);
                glTexCoord2f(v.texCoord[0], v.texCoord[1]);
                glVertex3f(v.position[0], v.position[1], v.position[2]);
            }
        }
        glEnd();
    };
    const ModelObject& coloured = model.objects[0];
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1, 1, 1, 1);
    quad(coloured, 0, false);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(0.1f, 0.3f, 0.9f, 1.0f);
    quad(coloured, 2, false);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    quad(coloured, 4, true);
    glColor4fv(kLeaf);
    quad(model.objects[1], 0, false);
    quad(model.objects[1], 2, false);
    glDeleteTextures(1, &texture);
    return window.ReadPixels();
}

// Each channel within `tolerance` of the wanted one.
bool Near(uint32_t pixel, uint32_t wanted, int tolerance) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(int(pixel >> shift & 0xFF) - int(wanted >> shift & 0xFF)) > tolerance) {
            std::printf("%06x is not near %06x\n", pixel, wanted);
            return false;
        }
    }
    return true;
}

// Where two pictures first differ, for the failure message.
std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t count = 0, first = a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            first = std::min(first, i);
            ++count;
        }
    }
    if (count == 0) {
        return "";
    }
    char text[128];
    std::snprintf(text, sizeof text, "%zu pixels differ, the first at (%zu, %zu): %06x, not %06x", count,
                  first % kSize, first / kSize, a[first], b[first]);
    return text;
}

std::vector<uint32_t> DrawCompiled(testx::GlWindow& window, const CompiledModel& compiled) {
    SetView();
    compiled.Render();
    return window.ReadPixels();
}

class MaterialDrawingTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!window.ok()) {
            GTEST_SKIP() << "no GL context";
        }
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_NORMALIZE);
        glEnable(GL_LIGHT0);
        const float direction[4] = {0.3f, 0.3f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
    }
    testx::GlWindow window{kSize, kSize};
};

TEST_F(MaterialDrawingTest, EveryFormDrawsEachRunsLookFlatAndLit) {
    for (bool lit : {false, true}) {
        if (lit) {
            glEnable(GL_LIGHTING);
        }
        Model model = MaterialModel();
        const std::vector<uint32_t> want = DrawByHand(window, model);
        // The textured quad shows its texels (red at the bottom left, blue at the top left), the
        // leaf's quad its colour.
        if (!lit) {
            EXPECT_TRUE(Near(testx::PixelAt(want, kSize, 20, 56), 0xFF0000u, 24));
            EXPECT_TRUE(Near(testx::PixelAt(want, kSize, 20, 40), 0x0000FFu, 24));
            EXPECT_TRUE(Near(testx::PixelAt(want, kSize, 72, 40), 0xE6B366u, 1));
        }
        for (CompiledModel::Kind kind :
             {CompiledModel::DisplayLists, CompiledModel::VertexArrays, CompiledModel::Immediate}) {
            SCOPED_TRACE(std::string(lit ? "lit" : "flat") + ", form " + std::to_string(kind));
            Model copy = MaterialModel();
            CompiledModel compiled;
            EXPECT_EQ(compiled.Build(copy, kind), kind);
            compiled.MakeTextures(copy.images);
            EXPECT_TRUE(copy.images[0].rgba.empty()) << "the pixels are freed once uploaded";
            // Drawn before it is compiled, then compiled.
            EXPECT_EQ(FirstDifference(DrawCompiled(window, compiled), want), "");
            while (!compiled.CompileStep(std::chrono::steady_clock::now())) {
            }
            EXPECT_EQ(FirstDifference(DrawCompiled(window, compiled), want), "");
            // The copy leaves the leaf's colour current and no texture bound.
            GLfloat colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            EXPECT_FLOAT_EQ(colour[0], kLeaf[0]);
            EXPECT_FLOAT_EQ(colour[2], kLeaf[2]);
            GLint bound = -1;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(bound, 0);
            compiled.Release();
        }
        glDisable(GL_LIGHTING);
    }
}

TEST_F(MaterialDrawingTest, AnImageOfAnySizeIsBroughtToPowersOfTwo) {
    Model model;
    model.objects.resize(1);
    AddQuad(model.objects[0], 0, 0.0f);
    for (Face& face : model.objects[0].faces) {
        for (Vertex& v : face.corners) {
            v.position[0] = v.position[0] < -0.75f ? -1.2f : 1.2f;
            v.position[1] = v.position[1] < 0.0f ? -1.2f : 1.2f;
        }
    }
    model.objects[0].runs = {{0, 0}};
    model.materials.resize(1);
    model.materials[0].image = 0;
    MaterialImage image;
    image.width = 3;
    image.height = 1;
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    model.images.push_back(image);
    CompiledModel compiled;
    compiled.Build(model, CompiledModel::DisplayLists);
    compiled.MakeTextures(model.images);
    while (!compiled.CompileStep(std::chrono::steady_clock::now())) {
    }
    const std::vector<uint32_t> pixels = DrawCompiled(window, compiled);
    // The middle of each third shows its texel, blended a little with its neighbours by the scaling.
    const int y = kSize / 2;
    const uint32_t thirds[3] = {testx::PixelAt(pixels, kSize, 22, y), testx::PixelAt(pixels, kSize, 48, y),
                                testx::PixelAt(pixels, kSize, 74, y)};
    for (int i = 0; i < 3; ++i) {
        const int channel[3] = {int(thirds[i] >> 16 & 0xFF), int(thirds[i] >> 8 & 0xFF),
                                int(thirds[i] & 0xFF)};
        EXPECT_GT(channel[i], 150) << i << ": " << std::hex << thirds[i];
        EXPECT_LT(channel[(i + 1) % 3] + channel[(i + 2) % 3], 140) << i << ": " << std::hex << thirds[i];
    }
    compiled.Release();
}

} // namespace

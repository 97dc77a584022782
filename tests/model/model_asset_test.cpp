// The committed default model: it is exactly what tools/make_model writes, it loads whole into its
// parts, it fits the cell it is drawn in, and drawn through a real GL context it shows its silhouette.
#include "model_compare.h"

#include "model/obj_model.h"
#include "tests/support/gl_window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A file that cannot be opened gives an empty string, since the iterators then start at the end.
// Binary mode keeps the bytes as stored, which the exact comparison with the generator's output
// needs.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ModelAsset, CommittedFileIsTheGeneratorsOutput) {
    // mkstemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char path[] = "/tmp/pellucor-make-model-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Closing the stream also closes fd; the empty file stays for the generator to fill by name.
    std::fclose(fdopen(fd, "w"));
    std::string command = std::string(PELLUCOR_MAKE_MODEL) + " " + path;
    int status = std::system(command.c_str());
    // Read and removed before the status is asserted, because a failed ASSERT leaves the test at
    // once and the file would remain.
    std::string generated = ReadFile(path);
    std::remove(path);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(generated == ReadFile(PELLUCOR_ASSET_MODEL)) << "regenerate it: make_model assets/model.obj";
}

// The limits start inverted so that the first corner replaces both; a model without corners keeps
// low at 1e9 and high at -1e9.
struct Bounds {
    float low[3] = {1e9f, 1e9f, 1e9f};
    float high[3] = {-1e9f, -1e9f, -1e9f};
};

// Takes in only corners that a face uses, in model coordinates: the objects' translation, rotation
// and scale are not applied.
Bounds BoundsOf(const Model& model) {
    Bounds b;
    for (const ModelObject& object : model.objects) {
        for (const Face& face : object.faces) {
            for (const Vertex& v : face.corners) {
                for (int i = 0; i < 3; ++i) {
                    b.low[i] = std::min(b.low[i], v.position[i]);
                    b.high[i] = std::max(b.high[i], v.position[i]);
                }
            }
        }
    }
    return b;
}

TEST(ModelAsset, LoadsWholeAndFitsItsCell) {
    ObjModel model;
    ASSERT_TRUE(model.Load(PELLUCOR_ASSET_MODEL));
    EXPECT_EQ(model.GetObjectCount(), 7);
    EXPECT_EQ(model.GetPointCount(), 188);
    EXPECT_EQ(model.GetFaceCount(), 242);
    EXPECT_TRUE(model.HasTexCoords());
    // The face counter also goes up on a line such as "f#", as the counter test shows, so the
    // faces really stored are totalled here and must reach the same 242.
    size_t kept = 0;
    for (const ModelObject& object : model.objects) {
        EXPECT_FALSE(object.faces.empty()) << object.name;
        kept += object.faces.size();
        for (const Face& face : object.faces) {
            for (const Vertex& v : face.corners) {
                EXPECT_TRUE(v.texCoord[0] >= 0 && v.texCoord[0] <= 1 && v.texCoord[1] >= 0 &&
                            v.texCoord[1] <= 1);
            }
        }
    }
    // Every face line names entries of its own part.
    EXPECT_EQ(kept, 242u);
    Bounds b = BoundsOf(model);
    EXPECT_GE(b.low[0], 0.0f);
    EXPECT_LE(b.high[0], 6.0f);
    EXPECT_GE(b.low[2], 0.0f);
    EXPECT_LE(b.high[2], 6.0f);
    EXPECT_EQ(b.low[1], 0.0f);
    EXPECT_GE(b.high[1], 12.0f);

    FILE* stream = std::fopen(PELLUCOR_ASSET_MODEL, "r");
    ASSERT_NE(stream, nullptr);
    StdioObjModel reference;
    reference.LoadStream(stream);
    std::fclose(stream);
    EXPECT_EQ(modeltest::Difference(model, reference), "");
}

// The lighthouse as modelling tools export it (v/vt/vn faces, a vn list) loads to exactly the
// triangles of the committed file, through Load and through the stdio reading.
TEST(ModelAsset, ExporterStyleCopyLoadsToTheSameTriangles) {
    char path[] = "/tmp/pellucor-exporter-model-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::fclose(fdopen(fd, "w"));
    std::string command = std::string(PELLUCOR_MAKE_MODEL) + " --exporter " + path;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = ReadFile(path);
    // These two searches make sure the option really changed the format; without them a plain copy
    // of the model would pass the comparisons below.
    EXPECT_NE(text.find("\nvn "), std::string::npos);
    EXPECT_NE(text.find("\nf 1/1/1 "), std::string::npos);
    ObjModel exported;
    EXPECT_TRUE(exported.Load(path));
    FILE* stream = std::fopen(path, "r");
    ASSERT_NE(stream, nullptr);
    StdioObjModel exportedThroughStdio;
    exportedThroughStdio.LoadStream(stream);
    std::fclose(stream);
    std::remove(path);
    ObjModel committed;
    ASSERT_TRUE(committed.Load(PELLUCOR_ASSET_MODEL));
    EXPECT_EQ(exported.GetFaceCount(), 242);
    EXPECT_EQ(modeltest::Difference(exported, committed), "");
    EXPECT_EQ(modeltest::Difference(exportedThroughStdio, committed), "");
}

// Drawn flat white from the side (x to the right, y up) over black: the lit pixels span the model's
// extent, and the tower is narrower than its gallery, which is narrower than the rock it stands on.
TEST(ModelAsset, RendersItsSilhouetteInARealContext) {
    ObjModel model;
    ASSERT_TRUE(model.Load(PELLUCOR_ASSET_MODEL));
    // With the ranges on the next line, 120 pixels cover 8 units and 160 cover 16: 15 pixels per
    // unit across, 10 per unit up.
    const int width = 120, height = 160;
    const float left = -1, right = 7, bottom = -1, top = 15;
    testx::GlWindow window(width, height);
    ASSERT_TRUE(window.ok());
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    model.Render();
    std::vector<uint32_t> pixels = window.ReadPixels();

    auto column = [&](float x) { return (x - left) / (right - left) * width; };
    // Rows count from the top, so y is flipped: y = 15 gives row 0 and y = 0 gives row 150.
    auto row = [&](float y) { return (top - y) / (top - bottom) * height; };
    auto litWidth = [&](float y) {
        int r = static_cast<int>(row(y)), lit = 0;
        for (int x = 0; x < width; ++x) {
            lit += testx::PixelAt(pixels, width, x, r) == 0xFFFFFF;
        }
        return lit;
    };
    // Inverted like Bounds. If nothing is drawn, maxY + 1 stays 0 while the model's base belongs
    // near row 150, so the checks below fail.
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = testx::PixelAt(pixels, width, x, y);
            // A shaded or blended pixel ends the test here, so below this line non-zero means pure
            // white.
            ASSERT_TRUE(p == 0xFFFFFF || p == 0) << std::hex << p;
            if (p != 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    Bounds b = BoundsOf(model);
    EXPECT_NEAR(minX, column(b.low[0]), 1.5);
    // maxX is the index of the last lit pixel and its right edge is one further, which is the edge
    // that column() computes.
    EXPECT_NEAR(maxX + 1, column(b.high[0]), 1.5);
    EXPECT_NEAR(minY, row(b.high[1]), 1.5);
    EXPECT_NEAR(maxY + 1, row(b.low[1]), 1.5);

    int tower = litWidth(5.0f), gallery = litWidth(9.65f), rock = litWidth(0.25f);
    // The tower is 2 * 1.05 = 2.1 units wide at this height; at 15 pixels per unit that is 31.5
    // pixels.
    EXPECT_NEAR(tower, 2 * 1.05 * width / (right - left), 2.0);
    EXPECT_LT(tower, gallery);
    EXPECT_LT(gallery, rock);
}

} // namespace

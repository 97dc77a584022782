// The model lit with --shade and stood up with --up z, in the real program: a sphere without normals is
// flat without --shade and smoothly shaded with it, a box keeps its sharp edges, the overlay is the
// same pixels either way and the ground darker with it, so that copies stand apart from it; a Z-up
// model stands as its Y-up twin does.
#include <gtest/gtest.h>

#include "model/normals.h"
#include "model/obj_model.h"
#include "tests/demo/demo_view.h"
#include "tests/support/shapes.h"
#include "tests/support/x_server.h"
#include "tests/support/xdnd_source.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

class ShadeTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(reference.ok());
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/model.obj"));
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/AFTED___.TTF"));
        mask = {reference.FpsValueArea()};
    }

    std::string Write(const std::string& name, const std::string& obj) {
        std::ofstream(work.path() + "/" + name) << obj;
        return work.path() + "/" + name;
    }

    // The program's picture once it holds still, and its exit code 0 after the close box.
    demo::Picture Run(const std::vector<std::string>& arguments, const std::string& errors = "") {
        testx::Program program;
        EXPECT_TRUE(program.Start(demo::ProgramPath(), work.path(), {}, arguments));
        EXPECT_TRUE(program.WaitForWindow()) << program.Stderr();
        EXPECT_TRUE(demo::WaitForClientArea(program));
        demo::Picture picture = demo::WaitForStill(program, mask);
        program.Close();
        EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
        EXPECT_EQ(program.Stderr(), errors);
        EXPECT_FALSE(picture.empty());
        return picture;
    }

    ObjModel Loaded(const std::string& file) {
        ObjModel model;
        EXPECT_TRUE(model.Load(file.c_str())) << file;
        return model;
    }

    // The pixels the copies of `model` cover (drawn in white over the ground, against the ground alone)
    // but for the overlay's: its text and the rate's place.
    std::vector<bool> CopyPixels(const Model& model) {
        static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        demo::BareModel marked = demo::BareModel::From(model);
        marked.colour = white;
        const demo::BareModel none;
        const demo::Picture with = reference.Render(&marked, {}, {});
        const demo::Picture without = reference.Render(&none, {}, {});
        const std::vector<bool> text = TextPixels(model);
        const testx::Rect fps = mask[0];
        std::vector<bool> covered(with.pixels.size());
        for (size_t i = 0; i < covered.size(); ++i) {
            const int x = static_cast<int>(i % with.width), y = static_cast<int>(i / with.width);
            const bool rate = x >= fps.x && x < fps.x + fps.width && y >= fps.y && y < fps.y + fps.height;
            covered[i] = with.pixels[i] != without.pixels[i] && !text[i] && !rate;
        }
        return covered;
    }

    // The overlay's text pixels for `model`'s counts: where the lines change a black picture.
    std::vector<bool> TextPixels(const Model& model) {
        const demo::BareModel scene = demo::BareModel::From(model);
        const demo::Picture with = reference.Render(
            nullptr, {},
            demo::OverlayLines(model.GetObjectCount(), model.GetPointCount(), model.GetFaceCount(),
                               demo::VisibleCopies(demo::DefaultLeaves(), scene, {})));
        const demo::Picture without = reference.Render(nullptr, {}, {});
        std::vector<bool> text(with.pixels.size());
        for (size_t i = 0; i < text.size(); ++i) {
            text[i] = with.pixels[i] != without.pixels[i];
        }
        return text;
    }

    static std::set<uint32_t> Colours(const demo::Picture& picture, const std::vector<bool>& where) {
        std::set<uint32_t> colours;
        for (size_t i = 0; i < where.size(); ++i) {
            if (where[i]) {
                colours.insert(picture.pixels[i]);
            }
        }
        return colours;
    }

    // The mean difference of the copies' pixels, per colour channel, 0 to 255.
    static double MeanDifference(const demo::Picture& a, const demo::Picture& b,
                                 const std::vector<bool>& where) {
        double sum = 0.0;
        long count = 0;
        for (size_t i = 0; i < where.size(); ++i) {
            if (where[i]) {
                for (int shift : {16, 8, 0}) {
                    sum += std::abs(static_cast<int>(a.pixels[i] >> shift & 0xFF) -
                                    static_cast<int>(b.pixels[i] >> shift & 0xFF));
                }
                ++count;
            }
        }
        return count ? sum / (3.0 * count) : 0.0;
    }

    demo::Picture Predict(const Model& model) {
        demo::BareModel scene = demo::BareModel::From(model);
        return reference.Render(&scene, {},
                                demo::OverlayLines(model.GetObjectCount(), model.GetPointCount(),
                                                   model.GetFaceCount(),
                                                   demo::VisibleCopies(demo::DefaultLeaves(), scene, {})));
    }

    void SaveOnFailure(const demo::Picture& picture, const std::string& name) {
        if (HasFailure()) {
            picture.Save(testing::TempDir() + "shade_" + name + ".ppm");
        }
    }

    demo::ReferenceView reference;
    testx::TempDir work;
    std::vector<testx::Rect> mask;
};

// A sphere of radius 3 standing on its leaf's corner, written without normals.
TEST_F(ShadeTest, SphereIsFlatWithoutShadeAndSmoothWithItOverADarkerGroundAndTheSameOverlay) {
    const std::string file = Write("sphere.obj", testshape::Sphere(3.0f, 3.0f, 3.0f, 3.0f));
    const ObjModel sphere = Loaded(file);
    const std::vector<bool> copies = CopyPixels(sphere);

    const demo::Picture flat = Run({"sphere.obj"});
    const demo::Difference asDesigned = demo::Compare(flat, Predict(sphere), mask);
    EXPECT_EQ(asDesigned.count, 0) << "without --shade: " << asDesigned.Describe();
    EXPECT_LE(Colours(flat, copies).size(), 4u) << "each copy one flat patch of its leaf's colour";

    const demo::Picture shaded = Run({"--shade", "sphere.obj"});
    const std::set<uint32_t> lit = Colours(shaded, copies);
    EXPECT_GE(lit.size(), 200u) << "a smooth sphere shows many shades of its four colours";
    EXPECT_EQ(lit.count(0x000000), 0u) << "no side of a copy is black";
    ObjModel normals = Loaded(file);
    ASSERT_TRUE(ComputeNormals(normals));
    demo::BareModel litScene = demo::BareModel::From(normals);
    litScene.lit = true;
    const demo::Picture predicted =
        reference.Render(&litScene, {},
                         demo::OverlayLines(1, normals.GetPointCount(), normals.GetFaceCount(),
                                            demo::VisibleCopies(demo::DefaultLeaves(), litScene, {})));
    EXPECT_EQ(demo::Compare(shaded, predicted, mask).count, 0) << "as the same light draws it";

    // Outside the copies the overlay's text is as flat, and the ground darker.
    const std::vector<bool> text = TextPixels(sphere);
    int changed = 0, textChanged = 0, groundNotDarker = 0;
    for (int y = 0; y < flat.height; ++y) {
        for (int x = 0; x < flat.width; ++x) {
            const size_t i = static_cast<size_t>(y) * flat.width + x;
            const testx::Rect fps = mask[0];
            if (x >= fps.x && x < fps.x + fps.width && y >= fps.y && y < fps.y + fps.height) {
                continue;
            }
            if (copies[i]) {
                changed += flat.pixels[i] != shaded.pixels[i];
            } else if (text[i]) {
                textChanged += flat.pixels[i] != shaded.pixels[i];
            } else if (flat.pixels[i] != 0) {
                bool darker = shaded.pixels[i] != flat.pixels[i];
                for (int shift : {16, 8, 0}) {
                    darker = darker && (shaded.pixels[i] >> shift & 0xFF) <= (flat.pixels[i] >> shift & 0xFF);
                }
                groundNotDarker += !darker;
            }
        }
    }
    EXPECT_EQ(textChanged, 0) << "overlay pixels that --shade changed";
    EXPECT_EQ(groundNotDarker, 0) << "ground pixels that --shade left as bright";
    EXPECT_GT(changed, 20000) << "copy pixels that the light changed";
    SaveOnFailure(flat, "flat_sphere");
    SaveOnFailure(shaded, "shaded_sphere");
}

// The file's own normals: pointing out, the sphere looks as with the ones worked out from its faces;
// pointing in, the sides facing the viewer turn from the light and the copies look different.
TEST_F(ShadeTest, FilesOwnNormalsAreUsedInwardOrOutward) {
    const std::string none = Write("sphere.obj", testshape::Sphere(3.0f, 3.0f, 3.0f, 3.0f));
    Write("outward.obj",
          testshape::Sphere(3.0f, 3.0f, 3.0f, 3.0f, 16, 24, testshape::SphereNormals::Outward));
    Write("inward.obj", testshape::Sphere(3.0f, 3.0f, 3.0f, 3.0f, 16, 24, testshape::SphereNormals::Inward));
    const std::vector<bool> copies = CopyPixels(Loaded(none));
    const demo::Picture computed = Run({"--shade", "sphere.obj"});
    const demo::Picture outward = Run({"--shade", "outward.obj"});
    const demo::Picture inward = Run({"--shade", "inward.obj"});
    const demo::Picture flat = Run({"inward.obj"});
    const double alike = MeanDifference(outward, computed, copies),
                 apart = MeanDifference(inward, outward, copies);
    std::printf("copies' mean difference per channel: outward vs worked out %.2f, inward vs outward %.2f\n",
                alike, apart);
    EXPECT_LT(alike, 2.0);
    EXPECT_GT(apart, 20.0);
    EXPECT_EQ(demo::Compare(flat, Predict(Loaded(none)), mask).count, 0)
        << "without --shade no normal counts";
    SaveOnFailure(outward, "outward");
    SaveOnFailure(inward, "inward");
}

// Normals that lighting cannot use (not finite, or with a square out of float's range) are worked out
// from the faces, as if the file had none, and stderr counts them once.
TEST_F(ShadeTest, NormalsThatCannotBeUsedAreWorkedOutAndCounted) {
    Write("sphere.obj", testshape::Sphere(3.0f, 3.0f, 3.0f, 3.0f));
    const std::string outward =
        testshape::Sphere(3.0f, 3.0f, 3.0f, 3.0f, 16, 24, testshape::SphereNormals::Outward);
    const char* const unusable[] = {"vn nan nan nan", "vn inf 0 0", "vn 1e38 0 0", "vn 1e-45 0 0",
                                    "vn 0 -inf 1"};
    std::string text;
    std::size_t lines = 0;
    for (std::size_t at = 0, end; at < outward.size(); at = end + 1) {
        end = outward.find('\n', at);
        const std::string line = outward.substr(at, end - at);
        text += (line.rfind("vn ", 0) == 0 ? unusable[lines++ % 5] : line) + "\n";
    }
    ASSERT_GT(lines, 5u);
    const std::string file = Write("unusable.obj", text);
    ObjModel read;
    read.SetReadNormals(true);
    ASSERT_TRUE(read.Load(file.c_str()));
    std::size_t corners = 0;
    for (const ModelObject& object : read.objects) {
        for (const Face& face : object.faces) {
            for (const Vertex& corner : face.corners) {
                corners += corner.normal.x != 0.0f || corner.normal.y != 0.0f || corner.normal.z != 0.0f;
            }
        }
    }
    const demo::Picture computed = Run({"--shade", "sphere.obj"});
    const demo::Picture worked =
        Run({"--shade", "unusable.obj"},
            "unusable.obj: " + std::to_string(corners) + " normals that cannot be used were worked out\n");
    EXPECT_EQ(demo::Compare(worked, computed, mask).count, 0) << "as if the file gave no normal";
    SaveOnFailure(worked, "unusable");
}

// A model dropped on the window follows the run's --shade: lit as the same light draws it.
TEST_F(ShadeTest, DroppedModelIsLitToo) {
    const std::string file = Write("sphere.obj", testshape::Sphere(3.0f, 3.0f, 3.0f, 3.0f));
    ObjModel sphere = Loaded(file);
    ASSERT_TRUE(ComputeNormals(sphere));
    demo::BareModel scene = demo::BareModel::From(sphere);
    scene.lit = true;
    const demo::Picture predicted =
        reference.Render(&scene, {},
                         demo::OverlayLines(1, sphere.GetPointCount(), sphere.GetFaceCount(),
                                            demo::VisibleCopies(demo::DefaultLeaves(), scene, {})));
    testx::Program program;
    ASSERT_TRUE(program.Start(demo::ProgramPath(), work.path(), {}, {"--shade"}));
    ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
    ASSERT_TRUE(demo::WaitForClientArea(program));
    // Once the first frame is drawn the window takes drops.
    EXPECT_FALSE(demo::WaitForStill(program, mask).empty());
    const testx::Rect client = program.ClientRect();
    EXPECT_TRUE(testx::DropUris(program.window(), client.x + 400, client.y + 300, {testx::FileUri(file)})
                    .finishedAccepted);
    demo::Picture shown;
    const demo::Difference difference =
        demo::WaitForPicture(program, predicted, mask, milliseconds(20000), &shown);
    EXPECT_EQ(difference.count, 0) << difference.Describe();
    program.Close();
    EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
    EXPECT_EQ(program.Stderr(), "");
    SaveOnFailure(shown, "dropped");
}

// A box's corners join three faces at right angles: each face stays one flat shade. Seen from the
// camera two sides and the top show, each its own shade of the four colours.
TEST_F(ShadeTest, BoxKeepsItsEdgesSharp) {
    const std::string file = Write("box.obj", testshape::Box(1.0f, 0.0f, 1.0f, 4.0f, 3.0f, 4.0f));
    const demo::Picture shaded = Run({"--shade", "box.obj"});
    const std::set<uint32_t> colours = Colours(shaded, CopyPixels(Loaded(file)));
    EXPECT_EQ(colours.size(), 12u) << "every face one shade, each its own";
    SaveOnFailure(shaded, "box");
}

// A tower 2 wide, 1 deep and 5 tall with +Z up, against the same tower written with +Y up: --up z --fit
// shows the one as --fit shows the other, but for pixels along edges that the turn's rounding moves.
TEST_F(ShadeTest, ZUpModelStandsUprightWithUpZ) {
    Write("z-up.obj", testshape::Box(0.0f, 0.0f, 0.0f, 2.0f, 1.0f, 5.0f));
    Write("y-up.obj", testshape::Box(0.0f, 0.0f, 0.0f, 2.0f, 5.0f, 1.0f));
    const demo::Picture upright = Run({"--fit", "y-up.obj"});
    const demo::Picture turned = Run({"--up", "z", "--fit", "z-up.obj"});
    const demo::Picture lying = Run({"--fit", "z-up.obj"});
    EXPECT_LE(demo::Compare(turned, upright, mask).count, 300);
    EXPECT_GE(demo::Compare(lying, upright, mask).count, 10000) << "the fixture must look different unturned";
    SaveOnFailure(turned, "z_up");
    SaveOnFailure(upright, "y_up");
}

// A ground disc of radius `radius` and height `height` about (cx, cz), its top and rim.
std::string Disc(float cx, float cz, float radius, float height, int sides = 32) {
    std::string obj;
    char line[96];
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / sides;
        const float x = cx + radius * static_cast<float>(std::cos(a)),
                    z = cz + radius * static_cast<float>(std::sin(a));
        std::snprintf(line, sizeof(line), "v %g 0 %g\nv %g %g %g\n", x, z, x, height, z);
        obj += line;
    }
    obj += "f";
    for (int i = 0; i < sides; ++i) {
        obj += " " + std::to_string(2 * i + 2);
    }
    obj += "\n";
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        std::snprintf(line, sizeof(line), "f %d %d %d %d\n", 2 * i + 1, 2 * j + 1, 2 * j + 2, 2 * i + 2);
        obj += line;
    }
    return obj;
}

// The copies against their ground with --shade: on each of the four leaf colours, the mean luminance
// (0.299 R + 0.587 G + 0.114 B, of 255) of the copies' pixels differs from that of the ground's around
// them by 25 or more, for a thin plate, whose top is lit nearly as the ground faces, and for a small
// tower on a ground disc, as garden and printer models stand.
TEST_F(ShadeTest, CopiesStandApartFromTheirGround) {
    struct Case {
        const char* name;
        std::string obj;
    };
    const std::vector<Case> cases = {
        {"thin plate", testshape::Box(0.6f, 0.0f, 0.6f, 5.4f, 0.1f, 5.4f)},
        {"tower on a ground disc",
         Disc(3.0f, 3.0f, 2.4f, 0.05f) + testshape::Box(2.5f, 0.0f, 2.5f, 3.5f, 2.5f, 3.5f)},
    };
    const demo::BareModel none;
    const demo::Picture ground = reference.Render(&none, {}, {});
    const uint32_t leafColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x800080};
    auto luminance = [](uint32_t p) {
        return 0.299 * (p >> 16 & 0xFF) + 0.587 * (p >> 8 & 0xFF) + 0.114 * (p & 0xFF);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Write("apart.obj", c.obj);
        const std::vector<bool> copies = CopyPixels(Loaded(file));
        const std::vector<bool> text = TextPixels(Loaded(file));
        const demo::Picture shaded = Run({"--shade", "apart.obj"});
        ASSERT_EQ(shaded.pixels.size(), ground.pixels.size());
        for (int k = 0; k < 4; ++k) {
            double sums[2] = {0.0, 0.0};
            long counts[2] = {0, 0};
            for (size_t i = 0; i < copies.size(); ++i) {
                if (ground.pixels[i] == leafColours[k] && !text[i]) {
                    const int copy = copies[i] ? 1 : 0;
                    sums[copy] += luminance(shaded.pixels[i]);
                    ++counts[copy];
                }
            }
            ASSERT_GT(counts[0], 1000);
            ASSERT_GT(counts[1], 1000);
            const double tile = sums[0] / counts[0], copy = sums[1] / counts[1];
            std::printf("%s on %06X: copies %.1f, ground %.1f, apart by %.1f\n", c.name, leafColours[k], copy,
                        tile, copy - tile);
            EXPECT_GE(std::fabs(copy - tile), 25.0) << std::hex << leafColours[k];
        }
        SaveOnFailure(shaded, "apart");
    }
}

} // namespace

// What a person sees of the running demo, per working directory: the scene and overlay exactly as
// predicted, the region colours where the projection puts them, the overlay's colours and line
// positions, and its numbers read with the scene panned out of the way.
#include <gtest/gtest.h>

#include "model/obj_model.h"
#include "tests/demo/demo_view.h"

#include <X11/keysym.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using demo::Picture;
using std::chrono::milliseconds;

// What the working directory holds as model.obj.
enum class ModelFile { Default, None, ExporterStyle, DroppingFaces, Directory, Fifo };

struct Case {
    const char* name;
    ModelFile model;
    bool withFont;
    // What the program must say on stderr about the files it went without.
    std::vector<std::string> complaints;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The overlay's box: the scene is known to be gone once nothing outside it is drawn.
const testx::Rect kOverlayBox = {20, 20, 300, 120};

std::vector<testx::Rect> OutsideOverlay() {
    const testx::Rect& b = kOverlayBox;
    return {{0, 0, demo::kWidth, b.y},
            {0, b.y, b.x, b.height},
            {b.x + b.width, b.y, demo::kWidth - b.x - b.width, b.height},
            {0, b.y + b.height, demo::kWidth, demo::kHeight - b.y - b.height}};
}

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    void Add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

// The pixels that come within two pixels of a model copy: where the ground may be hidden.
std::vector<bool> CopiesCover(const demo::BareModel& model) {
    std::vector<bool> covered(static_cast<size_t>(demo::kWidth) * demo::kHeight, false);
    for (const demo::Leaf& leaf : demo::DefaultLeaves()) {
        for (const demo::BareModel::Object& object : model.objects) {
            for (size_t i = 0; i + 2 < object.corners.size(); i += 3) {
                double px[3], py[3];
                bool seen = true;
                for (int k = 0; k < 3; ++k) {
                    const float* p = object.corners[i + k].position;
                    seen = seen && demo::Project(leaf.x + p[0], p[1], leaf.z + p[2], {}, &px[k], &py[k]);
                }
                double area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
                if (!seen || area == 0.0) {
                    continue;
                }
                int left = std::max(0, static_cast<int>(std::min({px[0], px[1], px[2]})) - 3);
                int right = std::min(demo::kWidth - 1, static_cast<int>(std::max({px[0], px[1], px[2]})) + 3);
                int top = std::max(0, static_cast<int>(std::min({py[0], py[1], py[2]})) - 3);
                int bottom =
                    std::min(demo::kHeight - 1, static_cast<int>(std::max({py[0], py[1], py[2]})) + 3);
                for (int y = top; y <= bottom; ++y) {
                    for (int x = left; x <= right; ++x) {
                        bool near = true;
                        for (int e = 0; e < 3 && near; ++e) {
                            int f = (e + 1) % 3;
                            double ex = px[f] - px[e], ey = py[f] - py[e];
                            double inside =
                                (ex * (y + 0.5 - py[e]) - ey * (x + 0.5 - px[e])) / std::hypot(ex, ey);
                            near = (area > 0 ? inside : -inside) > -2.0;
                        }
                        if (near) {
                            covered[static_cast<size_t>(y) * demo::kWidth + x] = true;
                        }
                    }
                }
            }
        }
    }
    return covered;
}

class DemoRunTest : public testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        reference = new demo::ReferenceView;
        defaultModel = new ObjModel;
        modelFound = defaultModel->Load((demo::RunDirectory() + "/model.obj").c_str());
    }
    static void TearDownTestSuite() {
        delete reference;
        delete defaultModel;
    }

    void SetUp() override {
        ASSERT_TRUE(reference->ok());
        ASSERT_TRUE(modelFound) << "the working directory holds no model.obj";
        ASSERT_GT(defaultModel->GetFaceCount(), 0) << "the default model has triangles";
        const ModelFile model = GetParam().model;
        // Two face lines more than the default model, which give no triangle: the same picture, two
        // faces more in the overlay.
        const int added = model == ModelFile::DroppingFaces ? 2 : 0;
        if (model == ModelFile::Default || model == ModelFile::ExporterStyle || added > 0) {
            scene = demo::BareModel::From(*defaultModel);
            lines = demo::OverlayLines(defaultModel->GetObjectCount(), defaultModel->GetPointCount(),
                                       defaultModel->GetFaceCount() + added, 256);
        } else {
            lines = demo::OverlayLines(0, 0, 0, 256);
        }
        const std::string modelPath = directory.path() + "/model.obj";
        if (model == ModelFile::ExporterStyle) {
            ASSERT_TRUE(directory.Copy(PELLUCOR_EXPORTER_MODEL, "model.obj"));
        } else if (model == ModelFile::DroppingFaces) {
            ASSERT_TRUE(directory.Copy((demo::RunDirectory() + "/model.obj").c_str(), "model.obj"));
            std::ofstream(modelPath, std::ios::app) << "f 99999 1 2\nf 1 2\n";
        } else if (model == ModelFile::Directory) {
            ASSERT_EQ(mkdir(modelPath.c_str(), 0700), 0);
        } else if (model == ModelFile::Fifo) {
            ASSERT_EQ(mkfifo(modelPath.c_str(), 0600), 0);
        }
        ASSERT_TRUE(demo::StartDemo(program, directory, model == ModelFile::Default, GetParam().withFont));
    }

    // Waits until the client area equals `want` outside the FPS value; on failure keeps both pictures.
    void ExpectPicture(const Picture& want, const std::string& what) {
        demo::Difference difference =
            demo::WaitForPicture(program, want, {reference->FpsValueArea()}, milliseconds(20000), &shot);
        if (difference.count != 0) {
            std::string stem = std::string(GetParam().name) + "-" + what;
            shot.Save(stem + "-got.ppm");
            want.Save(stem + "-want.ppm");
            ADD_FAILURE() << what << ": " << difference.Describe() << " (pictures kept as " << stem
                          << "-*.ppm)";
        }
    }

    static demo::ReferenceView* reference;
    static ObjModel* defaultModel;
    static bool modelFound;

    testx::TempDir directory;
    testx::Program program;
    demo::BareModel scene;
    std::vector<std::string> lines;
    Picture shot;
};

demo::ReferenceView* DemoRunTest::reference = nullptr;
ObjModel* DemoRunTest::defaultModel = nullptr;
bool DemoRunTest::modelFound = false;

TEST_P(DemoRunTest, ShowsTheSceneAndTheOverlayWithItsNumbers) {
    // No window manager runs here: the client area lies where the centring on the 1280 x 1024 screen
    // put it, as it does under one.
    const testx::Rect client = program.ClientRect();
    EXPECT_EQ(client.x, 1280 / 2 - 400);
    EXPECT_EQ(client.y, 1024 / 2 - 300);

    ExpectPicture(reference->Render(&scene, {}, lines), "scene");
    ASSERT_FALSE(shot.empty());

    std::vector<std::string> complaints;
    std::istringstream err(program.Stderr());
    for (std::string line; std::getline(err, line);) {
        if (line.rfind("model.obj:", 0) == 0 || line.rfind("AFTED___.TTF:", 0) == 0) {
            complaints.push_back(line);
        }
    }
    EXPECT_EQ(complaints, GetParam().complaints);

    // The regions' colours where the projection puts them: one point of each leaf that shows, inside
    // the leaf and clear of the overlay and of the model copies.
    const std::vector<demo::Leaf>& leaves = demo::DefaultLeaves();
    std::vector<bool> copies = CopiesCover(scene);
    auto clear = [&](int x, int y) {
        if (x < 2 || y < 2 || x >= demo::kWidth - 2 || y >= demo::kHeight - 2) {
            return false;
        }
        if (x >= kOverlayBox.x - 4 && x < kOverlayBox.x + kOverlayBox.width &&
            y < kOverlayBox.y + kOverlayBox.height) {
            return false;
        }
        return !copies[static_cast<size_t>(y) * demo::kWidth + x];
    };
    std::map<uint32_t, int> checked;
    for (size_t i = 0; i < leaves.size(); ++i) {
        const demo::Leaf& leaf = leaves[i];
        for (int k = 0; k < 64; ++k) {
            double column, row;
            if (!demo::Project(leaf.x + leaf.width * ((k % 8) + 0.5) / 8, 0.0,
                               leaf.z + leaf.height * ((k / 8) + 0.5) / 8, {}, &column, &row)) {
                continue;
            }
            int x = static_cast<int>(column), y = static_cast<int>(row);
            if (clear(x, y)) {
                EXPECT_EQ(shot.At(x, y), leaf.rgb)
                    << "leaf at (" << leaf.x << ", " << leaf.z << "), pixel (" << x << ", " << y << ")";
                ++checked[leaf.rgb];
                break;
            }
        }
    }
    for (uint32_t colour : {demo::kRed, demo::kGreen, demo::kBlue, demo::kPurple}) {
        EXPECT_GE(checked[colour], 5)
            << "too few leaves of colour " << std::hex << colour << " could be checked";
    }
    // Beyond the map's far edges the background shows.
    int outside = 0;
    for (int along = 2; along < 100; along += 4) {
        for (auto [x, z] : {std::pair<double, double>{103.0, along}, {along, 103.0}}) {
            double column, row;
            if (demo::Project(x, 0.0, z, {}, &column, &row) &&
                clear(static_cast<int>(column), static_cast<int>(row))) {
                EXPECT_EQ(shot.At(static_cast<int>(column), static_cast<int>(row)), demo::kBlack);
                ++outside;
            }
        }
    }
    EXPECT_GT(outside, 5);

    // The title and the heading are the only yellow in the picture.
    for (int y = 0; y < demo::kHeight; ++y) {
        for (int x = 0; x < demo::kWidth; ++x) {
            if (shot.At(x, y) == demo::kYellow) {
                bool title = y >= demo::kLineTops[0] && y < demo::kLineTops[1];
                bool heading = y >= demo::kLineTops[2] && y < demo::kLineTops[3];
                ASSERT_TRUE(x >= demo::kLineX && (title || heading))
                    << "yellow at (" << x << ", " << y << ")";
            }
        }
    }

    // The arrow keys pan the camera away until nothing of the scene is left outside the overlay's box.
    program.Key(XK_Right, true);
    program.Key(XK_Down, true);
    bool gone = testx::WaitUntil(
        [&] {
            Picture now = demo::ClientPicture(program);
            for (const testx::Rect& r : OutsideOverlay()) {
                if (now.empty() || !demo::AllOf(now, r, demo::kBlack)) {
                    return false;
                }
            }
            return true;
        },
        milliseconds(60000));
    program.Key(XK_Right, false);
    program.Key(XK_Down, false);
    ASSERT_TRUE(gone) << "the scene did not pan out of the window";

    ExpectPicture(reference->Render(nullptr, {}, lines), "overlay");
    ASSERT_FALSE(shot.empty());

    // On black, each line's inks: yellow for the title and heading, else a red label left of a green
    // value; the bottom of the letters without descenders one row above the baseline 16 rows down.
    for (int line = 0; line < 7; ++line) {
        int top = demo::kLineTops[line];
        std::map<uint32_t, Box> inks;
        Box all;
        for (int y = top; y < top + 16; ++y) {
            for (int x = 0; x < demo::kWidth; ++x) {
                uint32_t p = shot.At(x, y);
                if (p != demo::kBlack) {
                    inks[p].Add(x, y);
                    all.Add(x, y);
                }
            }
        }
        SCOPED_TRACE("line " + std::to_string(line + 1));
        EXPECT_GE(all.left, demo::kLineX);
        EXPECT_LE(all.left, demo::kLineX + 3);
        if (line == 0 || line == 2) {
            EXPECT_EQ(inks.size(), 1u);
            EXPECT_EQ(inks[demo::kYellow].bottom, top + 15);
        } else {
            EXPECT_EQ(inks.size(), 2u);
            ASSERT_FALSE(inks[demo::kRed].empty());
            ASSERT_FALSE(inks[demo::kGreen].empty());
            EXPECT_LT(inks[demo::kRed].right, inks[demo::kGreen].left);
            // "FPS:" and the digits have no descenders.
            EXPECT_EQ(inks[line == 1 ? demo::kRed : demo::kGreen].bottom, top + 15);
        }
    }
    // A rate is printed, in green, where it is masked from the comparisons.
    testx::Rect fps = reference->FpsValueArea();
    int green = 0;
    for (int y = fps.y; y < fps.y + fps.height; ++y) {
        for (int x = fps.x; x < fps.x + fps.width; ++x) {
            uint32_t p = shot.At(x, y);
            EXPECT_TRUE(p == demo::kBlack || p == demo::kGreen) << "at (" << x << ", " << y << ")";
            green += p == demo::kGreen;
        }
    }
    EXPECT_GT(green, 20);
}

INSTANTIATE_TEST_SUITE_P(
    WorkingDirectories, DemoRunTest,
    testing::Values(
        Case{"DefaultFiles", ModelFile::Default, true, {}},
        Case{"WithoutModel", ModelFile::None, true, {"model.obj: No such file or directory"}},
        Case{"WithoutFontFile", ModelFile::Default, false, {"AFTED___.TTF: No such file or directory"}},
        // The lighthouse with v/vt/vn faces draws as the default one.
        Case{"ExporterStyleModel", ModelFile::ExporterStyle, true, {}},
        Case{"ModelDroppingFaces",
             ModelFile::DroppingFaces,
             true,
             {"model.obj: 2 of 244 faces skipped: 1 has fewer than three corners, 1 names no position"}},
        Case{"ModelIsADirectory", ModelFile::Directory, true, {"model.obj: Is a directory"}},
        Case{"ModelIsAFifo", ModelFile::Fifo, true, {"model.obj: Not a regular file"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

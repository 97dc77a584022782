// Models of the user's own: a file named on the command line (relative to the folder the program is
// started from), fitted to a leaf with --fit, dropped on the window through XDND, or unusable; and a
// live window while a large file loads: the scene keeps being drawn, the title shows the progress, and
// a close or E&xit during the load ends the program with exit code 0.
#include <gtest/gtest.h>

#include "app/model_fit.h"
#include "model/obj_model.h"
#include "tests/demo/demo_view.h"
#include "tests/support/stalling_fs.h"
#include "tests/support/unusual_files.h"
#include "tests/support/x_server.h"
#include "tests/support/xdnd_source.h"

#include <X11/keysym.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;

// A pyramid far from the leaf and at ten times its size, in two objects (sides, then the base): its
// box runs from (100, -40, 300) to (124, -4, 312), so --fit must scale it by 4.8 / 24 = 0.2 and move
// it by (-19.4, 8, -59.4), into the middle 4.8 units of the leaf's 6, worked out as the fit does.
const char* const kPyramid = "v 100 -40 300\nv 124 -40 300\nv 124 -40 312\nv 100 -40 312\nv 112 -4 306\n"
                             "f 1 2 5\nf 2 3 5\nf 3 4 5\nf 4 1 5\n"
                             "v 100 -40 300\nv 124 -40 300\nv 124 -40 312\nv 100 -40 312\n"
                             "f 1 3 2\nf 1 4 3\n";
constexpr double kFitScaleExact = kFitSize / 24.0;
constexpr float kFitScale = static_cast<float>(kFitScaleExact);
constexpr float kFitShift[3] = {static_cast<float>(kFitInset - kFitScaleExact * 100.0),
                                static_cast<float>(kFitScaleExact * 40.0),
                                static_cast<float>(kFitInset - kFitScaleExact * 300.0)};

class ModelFileTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(reference.ok());
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/model.obj"));
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/AFTED___.TTF"));
        std::ofstream(work.path() + "/pyramid.obj") << kPyramid;
        mask = {reference.FpsValueArea()};
    }

    // The picture the demo shows with the model of `file`, fitted or not; `empty` for none at all. A
    // `note` is the red line under the statistics. A model the user did not name (the one found beside
    // the program) is drawn, and counted, on every leaf.
    demo::Picture Predict(const std::string& file, bool fit, const std::string& note = "",
                          bool given = true) {
        ObjModel model;
        if (!file.empty()) {
            EXPECT_TRUE(model.Load(file.c_str())) << file;
        }
        for (ModelObject& object : model.objects) {
            if (fit) {
                model.SetScale(&object, kFitScale, kFitScale, kFitScale);
                model.SetTranslation(&object, kFitShift[0], kFitShift[1], kFitShift[2]);
            }
        }
        demo::BareModel scene = demo::BareModel::From(model);
        // A model shown counts the copies drawn; an empty one is drawn on every leaf.
        const int copies = given ? demo::VisibleCopies(demo::DefaultLeaves(), scene, {})
                                 : static_cast<int>(demo::DefaultLeaves().size());
        std::vector<std::string> lines =
            demo::OverlayLines(model.GetObjectCount(), model.GetPointCount(), model.GetFaceCount(), copies);
        if (!note.empty()) {
            lines.push_back("\xff"
                            "1" +
                            note);
        }
        return reference.Render(&scene, {}, lines);
    }

    void Start(const std::vector<std::string>& arguments) {
        ASSERT_TRUE(program.Start(demo::ProgramPath(), work.path(), {}, arguments));
        ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
        ASSERT_TRUE(demo::WaitForClientArea(program));
    }

    void ExpectPicture(const demo::Picture& want, const char* what) {
        demo::Picture shown;
        demo::Difference difference = demo::WaitForPicture(program, want, mask, milliseconds(20000), &shown);
        EXPECT_EQ(difference.count, 0) << what << ": " << difference.Describe();
        if (difference.count != 0) {
            shown.Save(testing::TempDir() + "model_file_" + std::string(what) + ".ppm");
        }
    }

    void ExitThroughMenu() {
        const testx::Rect client = program.ClientRect();
        program.Click(client.x + client.width / 2, client.y + client.height - 20);
        ASSERT_TRUE(program.WaitForFocus());
        program.Tap(XK_f, {XK_Alt_L});
        program.Tap(XK_x);
    }

    void ExpectCleanExit() {
        EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
        const std::string errors = program.Stderr();
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }

    testx::DropResult Drop(const std::string& uri) {
        const testx::Rect client = program.ClientRect();
        return testx::DropUris(program.window(), client.x + 400, client.y + 300, {uri});
    }

    demo::ReferenceView reference;
    testx::TempDir work;
    testx::Program program;
    std::vector<testx::Rect> mask;
};

// The file named replaces model.obj, which the folder also holds; --fit brings it onto the leaf.
TEST_F(ModelFileTest, FileOnTheCommandLineIsShownAndFittedWithFit) {
    const std::string pyramid = work.path() + "/pyramid.obj";
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "--fit" : "no --fit");
        std::vector<std::string> arguments = {"pyramid.obj"};
        if (fit) {
            arguments.insert(arguments.begin(), "--fit");
        }
        ASSERT_NO_FATAL_FAILURE(Start(arguments));
        ExpectPicture(Predict(pyramid, fit), fit ? "fitted" : "unfitted");
        program.Close();
        ExpectCleanExit();
        EXPECT_EQ(program.Stderr(), "");
    }
}

// Started from another folder (a shell elsewhere, a file manager), the program finds its model and font
// beside itself, as the build's run/ holds them; what the working directory holds comes first, as it
// stands, even when it cannot be used.
TEST_F(ModelFileTest, StartedElsewhereFindsItsFilesBesideItselfUnlessTheFolderHasThem) {
    ASSERT_TRUE(work.Copy(demo::ProgramPath()));
    const std::string beside =
        work.path() + "/" + std::filesystem::path(demo::ProgramPath()).filename().string();
    testx::TempDir elsewhere;
    for (bool folderHasOne : {false, true}) {
        SCOPED_TRACE(folderHasOne ? "a folder model.obj in the working directory"
                                  : "an empty working directory");
        if (folderHasOne) {
            ASSERT_TRUE(std::filesystem::create_directory(elsewhere.path() + "/model.obj"));
        }
        ASSERT_TRUE(program.Start(beside, elsewhere.path()));
        ASSERT_TRUE(program.WaitForWindow()) << program.Stderr();
        ASSERT_TRUE(demo::WaitForClientArea(program));
        ExpectPicture(Predict(folderHasOne ? "" : work.path() + "/model.obj", false, "", false),
                      folderHasOne ? "folder_first" : "beside");
        program.Close();
        ExpectCleanExit();
        EXPECT_EQ(testx::DataFileLines(program.Stderr()),
                  folderHasOne ? std::vector<std::string>{"model.obj: Is a directory"}
                               : std::vector<std::string>{})
            << program.Stderr();
    }
}

// The note reads on any region: red on a black box that covers its line; a name's characters are shown
// as the font holds them (Windows-1252), and as '?' where it holds none (here a snowman and a CJK one).
TEST_F(ModelFileTest, NoteIsRedOnBlackAndShowsTheNamesOwnCharacters) {
    const std::string name = "caf\xc3\xa9 \xe2\x82\xac \xe2\x98\x83\xe5\x90\x8d.obj";
    ASSERT_NO_FATAL_FAILURE(Start({"--fit", name}));
    ExpectPicture(Predict("", false, "caf\xe9 \x80 ??.obj: No such file or directory"), "note");
    EXPECT_EQ(program.Stderr(), name + ": No such file or directory\n");
    // Whatever regions lie under it, in the note's band from its margin to past its end only black and
    // the text's red show.
    const demo::Picture shown = demo::ClientPicture(program);
    ASSERT_FALSE(shown.empty());
    const int top = demo::kLineTops[6] + 16;
    int right = 0;
    for (int y = top; y < top + 16; ++y) {
        for (int x = demo::kLineX; x < demo::kWidth; ++x) {
            if (shown.At(x, y) == demo::kRed) {
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GT(right, demo::kLineX + 100) << "no red note";
    int black = 0;
    for (int y = top; y < top + 20; ++y) {
        for (int x = demo::kLineX - 3; x <= right + 2; ++x) {
            const uint32_t p = shown.At(x, y);
            EXPECT_TRUE(p == demo::kBlack || p == demo::kRed) << "at (" << x << ", " << y << ")";
            black += p == demo::kBlack;
        }
    }
    EXPECT_GT(black, 1000);
    ASSERT_NO_FATAL_FAILURE(ExitThroughMenu());
    ExpectCleanExit();
}

TEST_F(ModelFileTest, UnusableFileIsReportedAndTheDemoRunsOn) {
    ASSERT_NO_FATAL_FAILURE(Start({"--fit", "missing.obj"}));
    ExpectPicture(Predict("", false, "missing.obj: No such file or directory"), "no_model");
    EXPECT_TRUE(testx::WaitUntil(
        [&] { return program.Stderr() == "missing.obj: No such file or directory\n"; }, milliseconds(5000)))
        << program.Stderr();
    ASSERT_NO_FATAL_FAILURE(ExitThroughMenu());
    ExpectCleanExit();
}

// The red line shows a hostile name as stderr does, control bytes escaped, and keeps its reason on the
// window however long the name.
TEST_F(ModelFileTest, UnusableFileWithALongControlByteNameKeepsItsReasonOnScreen) {
    const std::string name = "\x1b[31m" + std::string(200, 'a') + ".obj";
    ASSERT_NO_FATAL_FAILURE(Start({name}));
    const std::string shown = "\\x1b[31m" + std::string(20, 'a') + "..." + std::string(25, 'a') + ".obj";
    ExpectPicture(Predict("", false, shown + ": No such file or directory"), "hostile_name");
    ASSERT_NO_FATAL_FAILURE(ExitThroughMenu());
    ExpectCleanExit();
}

// A drop replaces the model (fitted, as the command line asked: the overlay counts only the dropped
// file's two objects); a file that cannot be used, or a URI that names no local file, leaves the model
// shown alone, the one that cannot be used saying so under the statistics.
TEST_F(ModelFileTest, DroppedFileReplacesTheModelAndAnUnusableOneKeepsIt) {
    // Once the first frame is drawn the window takes drops. An object without faces stays as it is.
    std::ofstream(work.path() + "/empty.obj").flush();
    ASSERT_NO_FATAL_FAILURE(Start({"--fit", "empty.obj"}));
    ExpectPicture(Predict(work.path() + "/empty.obj", false, "empty.obj: no face it can draw"),
                  "before_drop");
    testx::DropResult dropped = Drop(testx::FileUri(work.path() + "/pyramid.obj"));
    EXPECT_EQ(dropped.targetVersion, 5);
    EXPECT_TRUE(dropped.accepted);
    EXPECT_TRUE(dropped.served);
    EXPECT_TRUE(dropped.finishedAccepted);
    const demo::Picture pyramid = Predict(work.path() + "/pyramid.obj", true);
    ExpectPicture(pyramid, "dropped");

    testx::DropResult directory = Drop(testx::FileUri(work.path()));
    EXPECT_TRUE(directory.finishedAccepted) << "a local file, which the program then finds unusable";
    EXPECT_TRUE(testx::WaitUntil(
        [&] {
            return program.Stderr() ==
                   "empty.obj: no face it can draw\n" + work.path() + ": Is a directory\n";
        },
        milliseconds(10000)))
        << program.Stderr();
    testx::DropResult remote = Drop("http://example.org/model.obj");
    EXPECT_TRUE(remote.finished);
    EXPECT_FALSE(remote.finishedAccepted) << "no local file in the list";
    ExpectPicture(Predict(work.path() + "/pyramid.obj", true, work.path() + ": Is a directory"),
                  "after_unusable_drops");

    ASSERT_NO_FATAL_FAILURE(ExitThroughMenu());
    ExpectCleanExit();
}

// Each kind of file named that shows nothing says why on the line under the statistics, in the labels'
// red, as well as on stderr where it did before; a fit that had to leave corners out says so too.
TEST_F(ModelFileTest, FileThatCannotBeShownSaysWhyOnScreen) {
    struct Case {
        const char* name;
        const char* obj; // written to the file; null for none, "/" for a folder
        std::vector<std::string> arguments;
        std::string note;
        std::string stderrText;
        float fitScale; // the fit's scale of the finite box from 0 to 1, 0 for none
    };
    const Case cases[] = {
        {"missing",
         nullptr,
         {"gone.obj"},
         "gone.obj: No such file or directory",
         "gone.obj: No such file or directory\n",
         0},
        {"folder", "/", {"folder.obj"}, "folder.obj: Is a directory", "folder.obj: Is a directory\n", 0},
        {"no faces",
         "v 0 0 0\nv 1 0 0\n",
         {"points.obj"},
         "points.obj: no face it can draw",
         "points.obj: no face it can draw\n",
         0},
        {"every face skipped",
         "v 0 0 0\nf 1 2 3\nf 1 5 6\n",
         {"skipped.obj"},
         "skipped.obj: no face it can draw (2 of 2 skipped)",
         "skipped.obj: 2 of 2 faces skipped: they name no position\n",
         0},
        {"infinite corner with --fit",
         "v 0 0 0\nv 1e39 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\nf 1 4 3\n",
         {"--fit", "inf.obj"},
         "inf.obj: fitted without the 1 of 6 corners with a coordinate that is not finite",
         "inf.obj: fitted without the 1 of 6 corners with a coordinate that is not finite\n",
         kFitSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = work.path() + "/" + c.arguments.back();
        if (c.obj && std::string(c.obj) == "/") {
            ASSERT_TRUE(std::filesystem::create_directory(file));
        } else if (c.obj) {
            std::ofstream(file) << c.obj;
        }
        ObjModel model;
        if (c.obj && std::string(c.obj) != "/") {
            EXPECT_TRUE(model.Load(file.c_str()));
        }
        for (ModelObject& object : model.objects) {
            if (c.fitScale != 0.0f) {
                model.SetScale(&object, c.fitScale, c.fitScale, c.fitScale);
                model.SetTranslation(&object, kFitInset, 0.0f, kFitInset);
            }
        }
        demo::BareModel scene = demo::BareModel::From(model);
        // A model shown counts the copies drawn; an empty one is drawn on every leaf.
        std::vector<std::string> lines =
            demo::OverlayLines(model.GetObjectCount(), model.GetPointCount(), model.GetFaceCount(),
                               demo::VisibleCopies(demo::DefaultLeaves(), scene, {}));
        lines.push_back("\xff"
                        "1" +
                        c.note);
        ASSERT_NO_FATAL_FAILURE(Start(c.arguments));
        ExpectPicture(reference.Render(&scene, {}, lines), c.name);
        program.Close();
        ExpectCleanExit();
        EXPECT_EQ(program.Stderr(), c.stderrText);
    }
}

// A picture or a material file dropped on the window gives nothing to draw: the model shown stays, its
// counts too, and the line under them and stderr say why, the picture named as no text at all.
TEST_F(ModelFileTest, DroppedFileWithNothingToDrawKeepsTheModel) {
    // A 1 x 1 PNG, as a file manager would offer one lying next to the model.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
        0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
        0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::ofstream(work.path() + "/texture.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png), sizeof(png));
    std::ofstream(work.path() + "/pyramid.mtl") << "newmtl stone\nKd 0.5 0.5 0.5\nmap_Kd texture.png\n";
    ASSERT_NO_FATAL_FAILURE(Start({"--fit", "pyramid.obj"}));
    ExpectPicture(Predict(work.path() + "/pyramid.obj", true), "before_drop");
    std::string said;
    for (const auto& [name, why] :
         {std::pair<const char*, const char*>{"texture.png", "not an OBJ text file"},
          {"pyramid.mtl", "no face it can draw"}}) {
        SCOPED_TRACE(name);
        const std::string file = work.path() + "/" + name;
        EXPECT_TRUE(Drop(testx::FileUri(file)).finishedAccepted);
        ExpectPicture(Predict(work.path() + "/pyramid.obj", true, file + ": " + why), name);
        said += file + ": " + why + "\n";
    }
    program.Close();
    ExpectCleanExit();
    EXPECT_EQ(program.Stderr(), said);
}

// A file of `size` bytes that takes no room on the disk: NUL bytes, which the loader reads as lines to
// skip, so that reading it takes long while the model stays empty.
bool MakeSparseFile(const std::string& path, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool made = fd >= 0 && ftruncate(fd, size) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return made;
}

bool IsLoadingTitle(const std::string& title) {
    static const std::regex pattern(R"(Pellucor \| Loading [0-9]{1,2} %)");
    return std::regex_match(title, pattern);
}

struct Quit {
    const char* name;
    bool closeBox;
};
void PrintTo(const Quit& quit, std::ostream* out) {
    *out << quit.name;
}

class DuringALoad : public ModelFileTest, public testing::WithParamInterface<Quit> {};

// Far more than could be read before the test ends: the window must stay live all along.
TEST_P(DuringALoad, WindowPaintsShowsProgressAndQuitsAtOnce) {
    ASSERT_TRUE(MakeSparseFile(work.path() + "/huge.obj", off_t{1} << 40));
    ASSERT_NO_FATAL_FAILURE(Start({"huge.obj"}));
    EXPECT_TRUE(program.WaitForTitle(IsLoadingTitle)) << program.Title();
    ExpectPicture(Predict("", false), "while_loading");
    if (GetParam().closeBox) {
        program.Close();
    } else {
        ASSERT_NO_FATAL_FAILURE(ExitThroughMenu());
    }
    ExpectCleanExit();
    EXPECT_EQ(program.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, DuringALoad, testing::Values(Quit{"CloseBox", true}, Quit{"Exit", false}),
                         [](const testing::TestParamInfo<Quit>& info) {
                             return std::string(info.param.name);
                         });

// A load long enough to show its progress ends with the model in place and the title back to normal;
// a drop during a load stops it and loads the dropped file instead. The first read is held half way
// until the title shows the load, so that no machine is fast enough to end it first.
TEST_F(ModelFileTest, TitleReturnsToNormalWhenALoadEndsAndADropStopsALoad) {
    testx::StallingFs fs;
    // Only NUL bytes, read half way before the read is held.
    ASSERT_TRUE(fs.Mount({{"long.obj", std::string(4096, '\0'), testx::StallingFile::AtRead, 2048}}))
        << fs.Error();
    std::filesystem::create_symlink(fs.Path() + "/long.obj", work.path() + "/long.obj");
    ASSERT_NO_FATAL_FAILURE(Start({"long.obj"}));
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor | Loading 50 %"; }))
        << program.Title();
    fs.Release();
    EXPECT_TRUE(
        program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }, milliseconds(60000)))
        << program.Title();
    // Only NUL bytes: no text at all, so no model.
    ExpectPicture(Predict("", false, "long.obj: not an OBJ text file"), "long_load_done");

    ASSERT_TRUE(MakeSparseFile(work.path() + "/huge.obj", off_t{1} << 40));
    EXPECT_TRUE(Drop(testx::FileUri(work.path() + "/huge.obj")).finishedAccepted);
    EXPECT_TRUE(program.WaitForTitle(IsLoadingTitle)) << program.Title();
    EXPECT_TRUE(Drop(testx::FileUri(work.path() + "/pyramid.obj")).finishedAccepted);
    EXPECT_TRUE(program.WaitForTitle([](const std::string& t) { return t == "Pellucor"; }))
        << program.Title();
    ExpectPicture(Predict(work.path() + "/pyramid.obj", false), "dropped_during_load");
    program.Close();
    ExpectCleanExit();
}

} // namespace

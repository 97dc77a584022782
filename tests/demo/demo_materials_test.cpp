// --materials in the real program: a model in its material's Kd, in its texture (found through a
// Windows path of another case) and without the option in its leaves' colours, each as the reference
// draws the copies in that one colour; files the model names that cannot be used (missing, hostile)
// named once each on stderr, the first on screen, and the model shown all the same.
#include <gtest/gtest.h>

#include "model/obj_model.h"
#include "tests/demo/demo_view.h"
#include "tests/support/image_writer.h"
#include "tests/support/x_server.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A box of 3 units at the leaf's corner, each side the whole texture; `material` for every face.
std::string Box(const std::string& mtllib, const std::string& material) {
    return "mtllib " + mtllib +
           "\nv 0 0 0\nv 3 0 0\nv 3 3 0\nv 0 3 0\nv 0 0 3\nv 3 0 3\nv 3 3 3\nv 0 3 3\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl " +
           material +
           "\nf 1/1 4/2 3/3 2/4\nf 5/1 6/2 7/3 8/4\nf 1/1 2/2 6/3 5/4\nf 4/1 8/2 7/3 3/4\n"
           "f 1/1 5/2 8/3 4/4\nf 2/1 3/2 7/3 6/4\n";
}

class MaterialsTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testx::StartWindowManager());
        ASSERT_TRUE(reference.ok());
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/model.obj"));
        ASSERT_TRUE(work.Copy(demo::RunDirectory() + "/AFTED___.TTF"));
        mask = {reference.FpsValueArea()};
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = work.path() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The program's picture once it holds still, its stderr and its exit code after the close box.
    demo::Picture Run(const std::vector<std::string>& arguments, std::string* errors) {
        testx::Program program;
        EXPECT_TRUE(program.Start(demo::ProgramPath(), work.path(), {}, arguments));
        EXPECT_TRUE(program.WaitForWindow()) << program.Stderr();
        EXPECT_TRUE(demo::WaitForClientArea(program));
        demo::Picture picture = demo::WaitForStill(program, mask);
        program.Close();
        EXPECT_EQ(program.WaitForExit(milliseconds(20000)), 0);
        *errors = program.Stderr();
        EXPECT_FALSE(picture.empty());
        return picture;
    }

    // The copies drawn in `colour` (0xRRGGBB; null: their leaves' colours) over the ground and overlay.
    demo::Picture Predict(const std::string& file, const uint32_t* colour) {
        ObjModel model;
        EXPECT_TRUE(model.Load(file.c_str()));
        demo::BareModel scene = demo::BareModel::From(model);
        float rgba[4] = {1, 1, 1, 1};
        if (colour != nullptr) {
            for (int k = 0; k < 3; ++k) {
                rgba[k] = static_cast<float>(*colour >> (16 - 8 * k) & 0xFF) / 255.0f;
            }
            scene.colour = rgba;
        }
        return reference.Render(&scene, {},
                                demo::OverlayLines(model.GetObjectCount(), model.GetPointCount(),
                                                   model.GetFaceCount(),
                                                   demo::VisibleCopies(demo::DefaultLeaves(), scene, {})));
    }

    void SaveOnFailure(const demo::Picture& picture, const std::string& name) {
        if (HasFailure()) {
            picture.Save(testing::TempDir() + "materials_" + name + ".ppm");
        }
    }

    demo::ReferenceView reference;
    testx::TempDir work;
    std::vector<testx::Rect> mask;
};

TEST_F(MaterialsTest, KdAndTextureAsTheReferenceDrawsThemAndLeafColoursWithoutTheOption) {
    // Kd 0.2 0.6 0.4 is 0x339966; the texture is solid 0xC04020, which it shows whatever its Kd.
    Write("box.mtl", "newmtl paint\nKd 0.2 0.6 0.4\nnewmtl wood\nKd 0.2 0.6 0.4\n"
                     "map_Kd -s 1 1 1 -clamp on Textures\\WOOD Grain.PNG\n");
    Write("textures/Wood Grain.png",
          testx::EncodedImage(testx::ImageFormat::Png, 6, 5, testx::Checker(6, 5, 3, 0xC04020, 0xC04020)));
    const std::string painted = Write("painted.obj", Box("box.mtl", "paint"));
    const std::string textured = Write("textured.obj", Box("box.mtl", "wood"));
    const struct {
        std::vector<std::string> arguments;
        std::string file;
        bool coloured;
        uint32_t colour;
    } cases[] = {
        {{"--materials", "painted.obj"}, painted, true, 0x339966},
        {{"--materials", "textured.obj"}, textured, true, 0xC04020},
        {{"painted.obj"}, painted, false, 0},
        {{"textured.obj"}, textured, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.file);
        std::string errors;
        const demo::Picture picture = Run(c.arguments, &errors);
        EXPECT_EQ(errors, "");
        const demo::Difference difference =
            demo::Compare(picture, Predict(c.file, c.coloured ? &c.colour : nullptr), mask);
        EXPECT_EQ(difference.count, 0) << difference.Describe();
        SaveOnFailure(picture, std::to_string(c.colour));
    }
}

// A library that is missing: the faces keep their leaves' colours, and the red line under the
// statistics names it, as the reference prints it.
TEST_F(MaterialsTest, AMissingLibraryIsNamedInRedOverTheLeafColouredModel) {
    const std::string file = Write("lost.obj", Box("lost.mtl", "paint"));
    std::string errors;
    const demo::Picture picture = Run({"--materials", "lost.obj"}, &errors);
    EXPECT_EQ(errors, std::string("lost.mtl: ") + std::strerror(ENOENT) + "\n" +
                          "lost.obj: material 'paint' is named but never defined\n");
    ObjModel model;
    ASSERT_TRUE(model.Load(file.c_str()));
    demo::BareModel scene = demo::BareModel::From(model);
    std::vector<std::string> lines =
        demo::OverlayLines(model.GetObjectCount(), model.GetPointCount(), model.GetFaceCount(),
                           demo::VisibleCopies(demo::DefaultLeaves(), scene, {}));
    lines.push_back(std::string("\xff") + "1lost.mtl: " + std::strerror(ENOENT));
    const demo::Difference difference = demo::Compare(picture, reference.Render(&scene, {}, lines), mask);
    EXPECT_EQ(difference.count, 0) << difference.Describe();
    SaveOnFailure(picture, "lost");
}

TEST_F(MaterialsTest, FilesThatCannotBeUsedAreNamedOnceAndTheModelShows) {
    const std::string w = work.path() + "/";
    ASSERT_EQ(mkfifo((w + "fifo.png").c_str(), 0600), 0);
    std::filesystem::create_directory(w + "folder.png");
    const std::string png =
        testx::EncodedImage(testx::ImageFormat::Png, 8, 8, testx::Checker(8, 8, 2, 0xffffff, 0));
    Write("cut.png", png.substr(0, png.size() / 2));
    Write("empty.png", "");
    // A header claiming 2^31 x 2^31 pixels.
    Write("huge.png",
          std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x80\0\0\0\x80\0\0\0\x08\x06\0\0\0\0\0\0\0", 33));
    std::string mtl;
    const char* const maps[] = {"missing.png", "fifo.png", "folder.png", "cut.png", "empty.png", "huge.png"};
    for (const char* map : maps) {
        mtl += std::string("newmtl ") + map + "\nKd 0.2 0.6 0.4\nmap_Kd " + map + "\n";
    }
    Write("hostile.mtl", mtl);
    // Every face names its own material in turn, many times over: one line a file all the same.
    std::string obj = "mtllib missing.mtl hostile.mtl\nv 0 0 0\nv 3 0 0\nv 3 3 0\nv 0 3 3\n";
    for (int i = 0; i < 600; ++i) {
        obj += std::string("usemtl ") + maps[i % 6] + "\nf 1 2 3\nf 1 3 4\n";
    }
    obj += "usemtl undefined\nf 2 3 4\n";
    Write("hostile.obj", obj);

    std::string errors;
    const demo::Picture picture = Run({"--materials", "hostile.obj"}, &errors);
    // Named as the model is, from the folder the program was called from; an image that fails only
    // while decoding after the others were measured.
    EXPECT_EQ(errors, std::string("missing.mtl: ") + std::strerror(ENOENT) + "\n" +
                          "missing.png: " + std::strerror(ENOENT) + "\n" + "fifo.png: Not a regular file\n" +
                          "folder.png: " + std::strerror(EISDIR) + "\n" + "empty.png: Empty file\n" +
                          "huge.png: Not a PNG, JPEG, BMP or TGA image\n" +
                          "cut.png: The image does not decode (outofdata)\n" +
                          "hostile.obj: material 'undefined' is named but never defined\n");
    // The copies show in the materials' Kd (the undefined one's face in its leaf's colour), and the
    // first file missing is named on screen in red.
    std::set<uint32_t> colours;
    for (uint32_t pixel : picture.pixels) {
        colours.insert(pixel);
    }
    EXPECT_EQ(colours.count(0x339966), 1u);
    SaveOnFailure(picture, "hostile");
}

} // namespace

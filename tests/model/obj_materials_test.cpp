// What a load with materials adds: mtllib lines found and read, usemtl cutting each object's faces into
// runs (one a material however often the file switches), materials named but never defined or in
// files that are missing, texture names found from their .mtl file's folder, vertex colours through
// polygons and a change of numbering; and that a load without them reads none of it.
#include "model/obj_model.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testx::TempFolder;

const char* const kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// Each run as (first face, material name or "-").
std::vector<std::pair<size_t, std::string>> Runs(const ObjModel& model, size_t object) {
    std::vector<std::pair<size_t, std::string>> runs;
    for (const MaterialRun& run : model.objects.at(object).runs) {
        runs.emplace_back(run.first, run.material < 0 ? "-" : model.materials.at(size_t(run.material)).name);
    }
    return runs;
}

ObjModel LoadedWithMaterials(const std::string& path) {
    ObjModel model;
    model.SetReadMaterials(true);
    EXPECT_TRUE(model.Load(path.c_str())) << model.LoadError();
    return model;
}

TEST(ObjMaterials, LibrariesRunsAndWhatIsMissing) {
    TempFolder folder{"objmtl"};
    folder.Write("my library.mtl", "newmtl red\nKd 1 0 0\n");
    folder.Write("second.mtl", "newmtl blue\nKd 0 0 1\nnewmtl red\nKd 0 1 0\n");
    folder.Write("sub/third.mtl", "newmtl wood\nmap_Kd -s 2 2 Tex\\Wood.png\n");
    const std::string obj =
        folder.Write("model.obj", std::string(kSquare) +
                                      "f 1 2 3\n"                            // before any usemtl
                                      "mtllib my library.mtl ./second.mtl\n" // two names, one with a space
                                      "mtllib   sub/third.mtl  missing.mtl \n"
                                      "usemtl red\nf 1 2 3\n"
                                      "usemtl blue\nf 1 2 3 4\n" // a quad: two triangles
                                      "usemtl nowhere\nf 2 3 4\n"
                                      "usemtl wood\nf 1 3 4\n"
                                      "usemtlx ignored\nmtllibrary ignored\nf 1 2 4\n"
                                      "usemtl\nf 2 3 4\n"); // a usemtl without a name: no material
    ObjModel model = LoadedWithMaterials(obj);
    ASSERT_EQ(model.objects.size(), 1u);
    EXPECT_EQ(model.objects[0].faces.size(), 8u);
    // The faces without material are ordered first.
    EXPECT_EQ(Runs(model, 0), (std::vector<std::pair<size_t, std::string>>{
                                  {0, "-"}, {2, "red"}, {3, "blue"}, {5, "nowhere"}, {6, "wood"}}));
    // The first definition of a name stands.
    EXPECT_EQ(model.materials[0].diffuse[0], 1.0f);
    EXPECT_TRUE(model.materials[0].hasDiffuse);
    EXPECT_FALSE(model.materials[2].hasDiffuse);
    EXPECT_EQ(model.materials[3].diffuseMapPath, folder.path + "sub/Tex/Wood.png");
    EXPECT_EQ(model.UndefinedMaterials(), (std::vector<std::string>{"nowhere"}));
    ASSERT_EQ(model.MissingFiles().size(), 1u);
    EXPECT_EQ(model.MissingFiles()[0].first, folder.path + "missing.mtl");
    EXPECT_EQ(model.MissingFiles()[0].second, std::strerror(ENOENT));
    EXPECT_TRUE(model.objects[0].colours.empty());

    // Without materials asked for, none of it is read.
    ObjModel plain;
    ASSERT_TRUE(plain.Load(obj.c_str()));
    EXPECT_EQ(plain.objects[0].faces.size(), 8u);
    EXPECT_TRUE(plain.objects[0].runs.empty());
    EXPECT_TRUE(plain.materials.empty());
    EXPECT_TRUE(plain.MissingFiles().empty());
}

TEST(ObjMaterials, ASwitchPerFaceGivesOneRunAMaterial) {
    TempFolder folder{"objmtl"};
    folder.Write("m.mtl", "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 1 0\n");
    std::string text = std::string("mtllib m.mtl\n") + kSquare;
    for (int i = 0; i < 1000; ++i) {
        text += i % 2 == 0 ? "usemtl a\n" : "usemtl b\n";
        text += "f 1 2 " + std::to_string(3 + i % 2) + "\n";
    }
    ObjModel model = LoadedWithMaterials(folder.Write("m.obj", text));
    EXPECT_EQ(Runs(model, 0), (std::vector<std::pair<size_t, std::string>>{{0, "a"}, {500, "b"}}));
    // Within a material the file's order stays.
    EXPECT_EQ(model.objects[0].faces[0].corners[2].position[0], 1.0f);
    EXPECT_EQ(model.objects[0].faces[500].corners[2].position[0], 0.0f);
}

TEST(ObjMaterials, VertexColoursFollowTheirCorners) {
    TempFolder folder{"objmtl"};
    const std::string obj = folder.Write("c.obj", "v 0 0 0 1 0 0\n"
                                                  "v 1 0 0 0 1 0\n"
                                                  "v 1 1 0 0 0 1\n"
                                                  "v 0.5 0.2 0 2 -1 0.5\n" // clamped
                                                  "v 0 1 0 1\n"            // a weight, not a colour
                                                  "f 1 2 3\n"
                                                  "f 1 2 4 3 5\n"); // concave: clipped, not fanned
    ObjModel model = LoadedWithMaterials(obj);
    const ModelObject& object = model.objects.at(0);
    ASSERT_EQ(object.faces.size(), 4u);
    ASSERT_EQ(object.colours.size(), 12u);
    EXPECT_EQ(object.colours[0], PackColour(255, 0, 0, 255));
    EXPECT_EQ(object.colours[1], PackColour(0, 255, 0, 255));
    EXPECT_EQ(object.colours[2], PackColour(0, 0, 255, 255));
    const auto colourAt = [](float x, float y) -> uint32_t {
        if (x == 0 && y == 0)
            return PackColour(255, 0, 0, 255);
        if (x == 1 && y == 0)
            return PackColour(0, 255, 0, 255);
        if (x == 1 && y == 1)
            return PackColour(0, 0, 255, 255);
        if (x == 0.5f)
            return PackColour(255, 0, 128, 255);
        return PackColour(255, 255, 255, 255); // none of its own, in a coloured face: white
    };
    for (size_t f = 1; f < 4; ++f) {
        for (int k = 0; k < 3; ++k) {
            const Vertex& v = object.faces[f].corners[k];
            EXPECT_EQ(object.colours[f * 3 + size_t(k)], colourAt(v.position[0], v.position[1]))
                << f << " " << k;
        }
    }
    ObjModel plain;
    ASSERT_TRUE(plain.Load(obj.c_str()));
    EXPECT_TRUE(plain.objects[0].colours.empty());

    // A face none of whose corners has a colour is a run of its own, drawn in the leaf's colour.
    ObjModel mixed =
        LoadedWithMaterials(folder.Write("mixed.obj", "v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                                      "f 1 2 3\nf 2 4 3\n"));
    const ModelObject& m = mixed.objects.at(0);
    ASSERT_EQ(m.runs.size(), 2u);
    EXPECT_FALSE(m.runs[0].coloured);
    EXPECT_TRUE(m.runs[1].coloured);
    EXPECT_EQ(m.runs[1].first, 1u);
    EXPECT_EQ(m.faces[1].corners[0].position[0], 0.0f);
    EXPECT_EQ(m.colours.at(3), PackColour(255, 0, 0, 255));
    EXPECT_EQ(m.colours.at(4), PackColour(255, 255, 255, 255));
}

// A position line reads as without materials, whatever follows its numbers: the colour is looked for
// in the rest of the line only.
TEST(ObjMaterials, PositionsReadAsWithoutMaterials) {
    TempFolder folder{"objmtl"};
    const std::string cases[] = {
        std::string("v 0 3 0I\nf\0\nv", 14), // a failed "INF" must not take the next line
        "v 0 0 0 In\nv 1 0 0 0x1p-1 0 1\nv 0 1 0 0.5 nan 1\nf 1 2 3\nv 0 0 1\nf 1 2 3\n",
        "v 1 2\n3 4 5\nv 0 0 0 1 1\n1\nf 1 1 1\nf 1 2 3 4\n",
        "v 0 0 0 1 0 0 extra\nv 1 0 0 1 0\nv 1 1 0 -1 2 0.5\r\nf 1 2 3\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const std::string path = folder.Write("case.obj", text);
        ObjModel plain;
        ASSERT_TRUE(plain.Load(path.c_str()));
        ObjModel materials = LoadedWithMaterials(path);
        ASSERT_EQ(materials.objects.size(), plain.objects.size());
        EXPECT_EQ(materials.GetPointCount(), plain.GetPointCount());
        for (size_t o = 0; o < plain.objects.size(); ++o) {
            ASSERT_EQ(materials.objects[o].faces.size(), plain.objects[o].faces.size());
            for (size_t f = 0; f < plain.objects[o].faces.size(); ++f) {
                for (int k = 0; k < 3; ++k) {
                    for (int i = 0; i < 3; ++i) {
                        EXPECT_EQ(materials.objects[o].faces[f].corners[k].position[i],
                                  plain.objects[o].faces[f].corners[k].position[i]);
                    }
                }
            }
        }
    }
}

TEST(ObjMaterials, KeptThroughAChangeOfNumberingAndASecondLoad) {
    TempFolder folder{"objmtl"};
    folder.Write("m.mtl", "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 1 0\n");
    // Three objects whose faces count across the file: read per object the later ones name nothing.
    std::string text = "mtllib m.mtl\n";
    for (int o = 0; o < 3; ++o) {
        text += "v 0 0 " + std::to_string(o) + " 0 0 1\nv 1 0 0\nv 1 1 0\n";
        text += o % 2 == 0 ? "usemtl a\n" : "usemtl b\n";
        const int b = 3 * o;
        text +=
            "f " + std::to_string(b + 1) + " " + std::to_string(b + 2) + " " + std::to_string(b + 3) + "\n";
    }
    const std::string obj = folder.Write("across.obj", text);
    ObjModel model = LoadedWithMaterials(obj);
    ASSERT_EQ(model.objects.size(), 3u);
    for (size_t o = 0; o < 3; ++o) {
        ASSERT_EQ(model.objects[o].faces.size(), 1u) << o;
        EXPECT_EQ(model.objects[o].faces[0].corners[0].position[2], float(o));
        EXPECT_EQ(Runs(model, o), (std::vector<std::pair<size_t, std::string>>{{0, o % 2 == 0 ? "a" : "b"}}));
        EXPECT_EQ(model.objects[o].colours.at(0), PackColour(0, 0, 255, 255));
        EXPECT_EQ(model.objects[o].colours.at(1), PackColour(255, 255, 255, 255));
    }
    ASSERT_TRUE(model.Load(obj.c_str()));
    ASSERT_EQ(model.objects.size(), 6u);
    EXPECT_EQ(model.materials.size(), 4u);
    EXPECT_EQ(model.objects[4].runs.at(0).material, 3);
    EXPECT_EQ(model.materials[3].name, "b");
}

} // namespace

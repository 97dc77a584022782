// ObjModel against small model files: the reading rules, the outcomes chosen for what the format leaves
// open, malformed input, and Load's in-memory reading against the plain stdio reading (every load here
// is made both ways and the two models must match).
#include "check/load_cases.h"
#include "model_compare.h"

#include "model/obj_model.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using modeltest::TempFile;

// Load from a file into `model`, and the stdio reading of the same file into `reference`.
void LoadBoth(ObjModel& model, StdioObjModel& reference, const std::string& text) {
    TempFile file(text);
    EXPECT_TRUE(model.Load(file.Path()));
    FILE* stream = OpenAsText(file.Path());
    ASSERT_NE(stream, nullptr);
    reference.LoadStream(stream);
    std::fclose(stream);
    EXPECT_EQ(modeltest::Difference(model, reference), "");
}

ObjModel Loaded(const std::string& text) {
    ObjModel model;
    StdioObjModel reference;
    LoadBoth(model, reference, text);
    return model;
}

std::vector<size_t> FacesPerObject(const Model& model) {
    std::vector<size_t> faces;
    for (const ModelObject& object : model.objects) {
        faces.push_back(object.faces.size());
    }
    return faces;
}

std::vector<float> PositionOf(const Vertex& v) {
    return {v.position[0], v.position[1], v.position[2]};
}
std::vector<float> TexCoordOf(const Vertex& v) {
    return {v.texCoord[0], v.texCoord[1]};
}
std::vector<float> NormalOf(const Vertex& v) {
    return {v.normal.x, v.normal.y, v.normal.z};
}

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
const std::string kTwoBlocks = kTriangle + "f 1 2 3\nv 0 0 5\nv 1 0 5\nv 0 1 5\nf 1 2 3\n";

struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> facesPerObject;
    int points;
    int faces;
    std::function<void(const ObjModel&)> check = nullptr;
};

void RunCase(const Case& c) {
    SCOPED_TRACE(c.what);
    ObjModel model = Loaded(c.text);
    EXPECT_EQ(FacesPerObject(model), c.facesPerObject);
    EXPECT_EQ(model.GetObjectCount(), static_cast<int>(c.facesPerObject.size()));
    EXPECT_EQ(model.GetPointCount(), c.points);
    EXPECT_EQ(model.GetFaceCount(), c.faces);
    if (c.check && !model.objects.empty() && !model.objects[0].faces.empty()) {
        c.check(model);
    }
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

TEST(ObjModelLoad, ReadingRules) {
    const Case cases[] = {
        {"empty file", "", {0}, 0, 0},
        {"positions only", kTriangle, {0}, 3, 0},
        {"indices count from each object's first position", kTwoBlocks, {1, 1}, 6, 2},
        {"positions after the last face make an empty object",
         kTriangle + "f 1 2 3\nv 5 5 5\n",
         {1, 0},
         4,
         1},
        {"a normal line after faces ends the object",
         kTriangle + "f 1 2 3\nvn 0 0 1\n" + kTriangle + "f 1 2 3\n",
         {1, 1},
         6,
         2},
        {"a normal line before faces does not", kTriangle + "vn 0 0 1\nf 1 2 3\n", {1}, 3, 1},
        {"a quad gives two triangles and counts as one face", kTriangle + "v 1 1 0\nf 4 2 3 1\n", {2}, 4, 1},
        {"comments, groups, materials and indented lines are skipped",
         "# v 1 2 3\ng group\no name\ns 1\nusemtl stone\nmtllib a.mtl\n v 9 9 9\n\tv 9 9 9\nvp 0.5 "
         "0.5\n\n\n" +
             kTriangle + "f 1 2 3\n",
         {1},
         3,
         1},
        {"faces before the first texture coordinate use three indices",
         kTriangle + "f 1 2 3\n" + kTriangle + "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n",
         {1, 1},
         6,
         2},
        {"counters run over the whole file and count only position and face lines",
         kTriangle + "vt 0 0\nvt 1 0\nvn 0 0 1\nf 1/1 2/2 3/1\nf 3/1 2/2 1/2\n" + kTriangle +
             "vt 0 0\nf 1/1 2/1 3/1\n",
         {2, 1},
         6,
         3},
        {"a 300-character comment is one line, whatever it holds past its 100th character",
         kTriangle + "#" + Repeat('x', 99) + "f 1 2 3 v 4 5 6 " + Repeat('y', 184) + "\n",
         {0},
         3,
         0},
        {"the rest of a scanned line is discarded whole",
         "v 1 2 3" + Repeat(' ', 99) + "v 4 5 6\n",
         {0},
         1,
         0},
        {"a bare v takes its newline, and the line after it is discarded", "v\nv 1 2 3\n", {0}, 0, 0},
        {"no newline at the end", kTriangle + "f 1 2 3", {1}, 3, 1},
        {"CR LF line ends", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n\r\nf 1 2 3\r\n", {1}, 3, 1},
        {"CR LF read as LF, a CR alone as a blank", "v\r\nv 1 2 3\r\nv 1\r2\r3\r\r\nv 4 5 6\n", {0}, 2, 0},
    };
    for (const Case& c : cases) {
        RunCase(c);
    }
}

TEST(ObjModelLoad, CornersAreCopiesOfTheNamedEntries) {
    ObjModel blocks = Loaded(kTwoBlocks);
    ASSERT_EQ(FacesPerObject(blocks), (std::vector<size_t>{1, 1}));
    const Face& second = blocks.objects[1].faces[0];
    EXPECT_EQ(PositionOf(second.corners[0]), (std::vector<float>{0, 0, 5}));
    EXPECT_EQ(PositionOf(second.corners[1]), (std::vector<float>{1, 0, 5}));
    EXPECT_EQ(PositionOf(second.corners[2]), (std::vector<float>{0, 1, 5}));
    for (const Vertex& corner : second.corners) {
        // Without texture coordinates a corner keeps its position entry's defined (0, 0).
        EXPECT_EQ(TexCoordOf(corner), (std::vector<float>{0, 0}));
        EXPECT_EQ(NormalOf(corner), (std::vector<float>{0, 0, 0}));
    }
    EXPECT_STREQ(blocks.objects[0].name, "OBJECT_1");
    EXPECT_STREQ(blocks.objects[1].name, "OBJECT_2");

    ObjModel quad = Loaded(kTriangle + "v 1 1 0\nf 4 2 3 1\n");
    const Face& face = quad.objects[0].faces[0];
    EXPECT_EQ(PositionOf(face.corners[0]), (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(PositionOf(face.corners[2]), (std::vector<float>{0, 1, 0}));

    ObjModel textured = Loaded("v 1 2 3\nv 4 5 6\nvt 0.25 0.5\nvt 0.75 1\nvn 0 1 0\nf 2/1 1/2 2/2\n");
    const Face& pair = textured.objects[0].faces[0];
    EXPECT_EQ(PositionOf(pair.corners[0]), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(TexCoordOf(pair.corners[0]), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(PositionOf(pair.corners[1]), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(TexCoordOf(pair.corners[1]), (std::vector<float>{0.75f, 1}));
    EXPECT_EQ(NormalOf(pair.corners[2]), (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(textured.HasTexCoords());
    for (const ModelObject& object : textured.objects) {
        EXPECT_EQ(object.rotationAngle, 0.0f);
        EXPECT_EQ(object.scale[0], 0.0f);
    }
}

// Every corner's normal, object by object and face by face, with normals read.
std::vector<std::vector<float>> NormalsRead(const std::string& text) {
    ObjModel model;
    model.SetReadNormals(true);
    StdioObjModel reference;
    reference.SetReadNormals(true);
    LoadBoth(model, reference, text);
    std::vector<std::vector<float>> normals;
    for (const ModelObject& object : model.objects) {
        for (const Face& face : object.faces) {
            for (const Vertex& corner : face.corners) {
                normals.push_back(NormalOf(corner));
            }
        }
    }
    return normals;
}

TEST(ObjModelLoad, NormalsAreReadWhenAskedFor) {
    using N = std::vector<std::vector<float>>;
    const std::vector<float> none = {0, 0, 0};
    const std::string normals = "vn 1 0 0\nvn 0 1 0\nvn 0 0 1\n";
    const struct {
        const char* what;
        std::string text;
        N expected;
    } cases[] = {
        {"each corner its own, in every corner form",
         kTriangle + "vt 0 0\n" + normals + "f 1//3 2/1/1 3/1/2\n",
         {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {"none named, or a name with no normal there, is (0, 0, 0), the face kept",
         kTriangle + "vt 0 0\n" + normals + "f 1 2/1 3//\nf 1//0 2//4 3/1/-4\n",
         {none, none, none, none, none, none}},
        {"relative indices count back from the latest normal",
         kTriangle + normals + "f 1//-1 2//-3 3//-2\n",
         {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {"a polygon's triangles keep their corners' normals",
         kTriangle + "v 1 1 0\n" + normals + "f 1//1 2//2 4//3 3//1\n",
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}}},
        {"per object, index 1 is the object's first normal",
         kTriangle + "vn 1 0 0\nf 1//1 2//1 3//1\n" + kTriangle + "vn 0 1 0\nf 1//1 2//1 3//2\n",
         {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, none}},
        {"across the file, index 1 is the file's first normal",
         kTriangle + "vn 1 0 0\nf 1//1 2//1 3//1\n" + kTriangle +
             "vn 0 1 0\nf 4//1 5//2 6//2\nf 6//2 5//2 4//2\n",
         {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
        {"a normal index past int still skips the face",
         kTriangle + normals + "f 1//1 2//1 3//4294967297\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NormalsRead(c.text), c.expected);
    }
    // Off, as built: the same file reads with every normal (0, 0, 0).
    ObjModel model = Loaded(kTriangle + normals + "f 1//1 2//2 3//3\n");
    for (const Vertex& corner : model.objects[0].faces[0].corners) {
        EXPECT_EQ(NormalOf(corner), none);
    }
}

TEST(ObjModelLoad, LoadingTwiceAppendsNumbersOnAndKeepsTheTextureFlag) {
    ObjModel model;
    StdioObjModel reference;
    LoadBoth(model, reference,
             kTriangle + "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n" + kTriangle + "vt 0 0\nf 1/1 2/1 3/1\n");
    EXPECT_EQ(model.GetPointCount(), 6);
    EXPECT_EQ(model.GetFaceCount(), 2);
    // The second file has no texture coordinates; the flag stays set, and its three-index face is
    // read all the same.
    LoadBoth(model, reference, kTriangle + "v 0 0 1\nf 1 2 3\n");
    EXPECT_EQ(FacesPerObject(model), (std::vector<size_t>{1, 1, 1}));
    EXPECT_STREQ(model.objects[2].name, "OBJECT_3");
    EXPECT_EQ(model.GetPointCount(), 4);
    EXPECT_EQ(model.GetFaceCount(), 1);
    EXPECT_TRUE(model.HasTexCoords());
}

TEST(ObjModelLoad, UnopenableFileReturnsFalseAndResetsOnlyTheCounters) {
    ObjModel model = Loaded(kTwoBlocks);
    EXPECT_FALSE(model.Load("/nonexistent/model.obj"));
    EXPECT_EQ(model.GetObjectCount(), 2);
    EXPECT_EQ(model.GetPointCount(), 0);
    EXPECT_EQ(model.GetFaceCount(), 0);
    EXPECT_FALSE(model.Load(nullptr));

    // Clear empties the object list and leaves the counters alone.
    ObjModel cleared = Loaded(kTwoBlocks);
    cleared.Clear();
    EXPECT_EQ(cleared.GetObjectCount(), 0);
    EXPECT_EQ(cleared.GetPointCount(), 6);
    ObjModel fresh;
    EXPECT_EQ(fresh.GetObjectCount() + fresh.GetPointCount() + fresh.GetFaceCount(), 0);
}

// What the format leaves open. A number a line does not supply stays 0; a face is kept only when each
// of its three corners was read in one of the forms a, a/b, a//c, a/b/c and each index names an entry of
// the current object (the table in check/load_cases.h), but every face line counts in faceCount.
TEST(ObjModelLoad, ChosenOutcomesForOpenCases) {
    const Case cases[] = {
        {"a position number that does not parse stays 0",
         "v 1 2 x\nv 4 5 6\nv 7 8 9\nf 1 2 3\n",
         {1},
         3,
         1,
         [](const ObjModel& m) {
             EXPECT_EQ(PositionOf(m.objects[0].faces[0].corners[0]), (std::vector<float>{1, 2, 0}));
         }},
        {"a short position line's scan runs on into the next line, which is then discarded",
         "v 1 2\nv 4 5 6\nv 7 8 9\nv 1 1 1\nf 1 2 3\n",
         {1},
         3,
         1,
         [](const ObjModel& m) {
             EXPECT_EQ(PositionOf(m.objects[0].faces[0].corners[0]), (std::vector<float>{1, 2, 0}));
             EXPECT_EQ(PositionOf(m.objects[0].faces[0].corners[1]), (std::vector<float>{7, 8, 9}));
         }},
        {"numbers are taken as the C library's scan takes them",
         "v 1.5.5 2 3\nv 1e 2 3\nv -x 2 3\nf 1 2 3\n",
         {1},
         3,
         1,
         [](const ObjModel& m) {
             const Face& f = m.objects[0].faces[0];
             EXPECT_EQ(PositionOf(f.corners[0]), (std::vector<float>{1.5f, 0.5f, 2}));
             EXPECT_EQ(PositionOf(f.corners[1]), (std::vector<float>{1, 2, 3}));
             EXPECT_EQ(PositionOf(f.corners[2]), (std::vector<float>{0, 0, 0}));
         }},
        {"a short texture coordinate keeps 0",
         kTriangle + "vt 0.5 x\nf 1/1 2/1 3/1\n",
         {1},
         3,
         1,
         [](const ObjModel& m) {
             EXPECT_EQ(TexCoordOf(m.objects[0].faces[0].corners[2]), (std::vector<float>{0.5f, 0}));
         }},
        {"pair faces before any texture coordinate are skipped",
         kTriangle + "f 1/1 2/1 3/1\nvt 0 0\n",
         {0, 0},
         3,
         1},
        {"index 0 skips only that face", kTriangle + "f 0 1 2\nf 1 2 3\n", {1}, 3, 2},
        {"an index past the object's positions is skipped", kTriangle + "f 1 2 4\n", {0}, 3, 1},
        {"a texture index past the object's list is skipped",
         kTriangle + "vt 0 0\nf 1/1 2/2 3/1\n",
         {0},
         3,
         1},
        {"indices counted from the start of the file are read so",
         kTriangle + "f 1 2 3\n" + kTriangle + "f 4 5 6\n",
         {1, 1},
         6,
         2},
        {"indices that fit neither numbering are skipped",
         kTriangle + "f 1 2 3\n" + kTriangle + "f 4 5 7\n",
         {1, 0},
         6,
         2},
        {"a face before any position line is skipped", "f 1 2 3\n" + kTriangle, {0, 0}, 3, 1},
    };
    for (const Case& c : cases) {
        RunCase(c);
    }
}

TEST(ObjModelLoad, MalformedInputLoadsWithoutFault) {
    const char nulBytes[] = "v 1 2 3\0\nv\0 4 5 6\nv 4 5 6\nv 7 8 9\nf 1\0 2 3\nf 1 2 3\0\n";
    const Case cases[] = {
        {"garbage bytes", "\x01\x02\xff\xfe}{\x7f~!\n\xc3\xa9t\xc3\xa9\n\x1a\x1b", {0}, 0, 0},
        {"NUL bytes", std::string(nulBytes, sizeof nulBytes - 1), {1}, 3, 2},
        {"nothing but NUL bytes", std::string(1000, '\0'), {0}, 0, 0},
        {"huge and tiny numbers",
         "v 1e39 -1e39 1e-50\nv 1" + Repeat('0', 400) + " 0 0\nv 0 0 0\nf 1 2 3\n",
         {1},
         3,
         1,
         [](const ObjModel& m) {
             const Face& f = m.objects[0].faces[0];
             EXPECT_EQ(PositionOf(f.corners[0]), (std::vector<float>{INFINITY, -INFINITY, 0}));
             EXPECT_EQ(f.corners[1].position[0], INFINITY);
         }},
        // Just above the halfway point between 1 and the next float, by a digit past the first 1000.
        {"a long number rounds by all its digits",
         "v 1.000000059604644775390625" + Repeat('0', 1000) + "1 0x1.000001" + Repeat('0', 40) +
             "1p0 0\nv 0 0 0\nv 0 0 0\nf 1 2 3\n",
         {1},
         3,
         1,
         [](const ObjModel& m) {
             const Vertex& v = m.objects[0].faces[0].corners[0];
             EXPECT_EQ(v.position[0], std::nextafter(1.0f, 2.0f));
             EXPECT_EQ(v.position[1], std::nextafter(1.0f, 2.0f));
         }},
        {"NaN, infinities and hexadecimal numbers",
         "v nan -NaN inf\nv -infinity 0x1p3 0X.8\nv 0 0 0\nf 1 2 3\n",
         {1},
         3,
         1,
         [](const ObjModel& m) {
             const Face& f = m.objects[0].faces[0];
             EXPECT_TRUE(std::isnan(f.corners[0].position[0]));
             EXPECT_TRUE(std::isnan(f.corners[0].position[1]) && std::signbit(f.corners[0].position[1]));
             EXPECT_EQ(f.corners[0].position[2], INFINITY);
             EXPECT_EQ(PositionOf(f.corners[1]), (std::vector<float>{-INFINITY, 8, 0.5f}));
         }},
        // An index past int names no entry, however its low bits read.
        {"huge indices",
         kTriangle + "f 99999999999999999999 1 2\nf -99999999999999999999 1 2\nf 4294967297 2 3\n",
         {0},
         3,
         3},
        {"a face index of 5000 digits", kTriangle + "f " + Repeat('1', 5000) + " 2 3\n", {0}, 3, 1},
        {"a line of a million characters", Repeat('x', 1 << 20) + "\nv 1 2 3\n", {0}, 1, 0},
        {"a line of 100000 f is one face line", Repeat('f', 100000) + "\n", {0}, 0, 1},
    };
    for (const Case& c : cases) {
        RunCase(c);
    }
}

// The face-line table the Windows build runs too (tests/windows/wine_model_check_test.cpp).
TEST(ObjModelLoad, FaceFormsRelativeIndicesAndIndicesPastInt) {
    for (const loadcases::Case& c : loadcases::Cases()) {
        SCOPED_TRACE(c.what);
        ObjModel model = Loaded(c.text);
        EXPECT_EQ(loadcases::Mismatch(c, model), "");
    }
}

// A load that drops faces says how many and why, in the numbering the file was read with; the demo
// prints it after the file's name.
TEST(ObjModelLoad, SaysHowManyFacesWereSkippedAndWhy) {
    const struct {
        std::string text;
        int skipped;
        const char* warning;
    } cases[] = {
        {kTwoBlocks, 0, ""},
        {"", 0, ""},
        {kTriangle + "f 1 2 9\nf 0 1 2\nf 1 2 3\n", 2, "2 of 3 faces skipped: they name no position"},
        {kTriangle + "vt 0 0\nf 1/2 2/1 3/1\n", 1, "1 of 1 faces skipped: it names no texture coordinate"},
        {kTriangle + "f 1 2 3 4\nf 1 2\n#\nf 1//1 2//1 3//99999999999\nf#\n", 4,
         "4 of 4 faces skipped: 2 have fewer than three corners, 1 names no position, 1 has a normal index "
         "past the range of int"},
        // Read across the file, the second part's faces are kept and the one naming entry 7 is not.
        {kTriangle + "f 1 2 3\n" + kTriangle + "f 4 5 6\nf 6 5 4\nf 4 5 7\n", 1,
         "indices count across the file, not per object (2 objects); 1 of 4 faces skipped: it names no "
         "position"},
        {kTriangle + "f 1 2 3\n" + kTriangle + "f 4 5 6\nf 6 5 4\n", 0,
         "indices count across the file, not per object (2 objects)"},
        {kTriangle + "f 1 2 3\n" + kTriangle + "f 1 2 3\nf 1 2 4\n", 1,
         "1 of 3 faces skipped: it names no position"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ObjModel model = Loaded(c.text);
        EXPECT_EQ(model.GetSkippedFaceCount(), c.skipped);
        EXPECT_STREQ(model.LoadWarning(), c.warning);
    }
    // The next load says nothing of the last one's.
    ObjModel model = Loaded(kTriangle + "f 9 9 9\n");
    TempFile good(kTwoBlocks);
    ASSERT_TRUE(model.Load(good.Path()));
    EXPECT_STREQ(model.LoadWarning(), "");
    EXPECT_EQ(model.GetSkippedFaceCount(), 0);
}

// Only a regular file is read: anything else fails at once, as a file that cannot be opened, with
// the reason, and leaves the objects alone.
TEST(ObjModelLoad, OnlyRegularFilesAreRead) {
    char folder[] = "/tmp/pellucor-special-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/fifo.obj";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string unreadable = std::string(folder) + "/unreadable.obj";
    std::ofstream(unreadable) << kTriangle;
    chmod(unreadable.c_str(), 0);
    const bool root = geteuid() == 0;
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {fifo, "Not a regular file"},
        {folder, std::strerror(EISDIR)},
        {"/dev/zero", "Not a regular file"},
        {"/dev/null", "Not a regular file"},
        {std::string(folder) + "/missing.obj", std::strerror(ENOENT)},
        {root ? "" : unreadable, std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        if (c.path.empty()) {
            continue;
        }
        SCOPED_TRACE(c.path);
        ObjModel model = Loaded(kTwoBlocks);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(model.Load(c.path.c_str()));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "it waited";
        EXPECT_STREQ(model.LoadError(), c.reason);
        EXPECT_EQ(FacesPerObject(model), (std::vector<size_t>{1, 1}));
        EXPECT_EQ(model.GetPointCount(), 0);
        // A later good load works and clears the reason.
        TempFile good(kTriangle + "f 1 2 3\n");
        EXPECT_TRUE(model.Load(good.Path()));
        EXPECT_STREQ(model.LoadError(), "");
        EXPECT_EQ(FacesPerObject(model), (std::vector<size_t>{1, 1, 1}));
    }
    std::remove(unreadable.c_str());
    std::remove(fifo.c_str());
    rmdir(folder);
}

// Load holds the file a chunk at a time: numbers, white space, long lines and bounded discards that
// straddle a chunk's end read as the stream reads them. The block is placed at every offset around the
// first chunk boundary (256 KB).
TEST(ObjModelLoad, ReadingAcrossChunkBoundaries) {
    const std::string block = "v -12.345e-2 0x1.8p1 " + std::string(300, '9') +
                              ".5\nvt 1e 2E+\n\n\n  \t\nv " + std::string(40, ' ') + "\n 7 8\n#" +
                              Repeat('x', 150) + "\nf 1/1 2/1 -1/1\n" + "f -2//9 -1/1/4 1\nf 1 2 " +
                              std::string(30, '0') + "2\nv nan inf -infinity\n" + "f 1 1 1 " +
                              Repeat('z', 120) + "\n";
    const size_t boundary = 256 * 1024;
    for (size_t offset = 0; offset < block.size() + 2; ++offset) {
        SCOPED_TRACE("block at " + std::to_string(offset) + " before the boundary");
        // Empty lines up to the offset, so that nothing but the block is read there.
        std::string text(boundary - offset, '\n');
        text += block + block;
        ObjModel model;
        StdioObjModel reference;
        LoadBoth(model, reference, text);
        ASSERT_EQ(FacesPerObject(model), (std::vector<size_t>{3, 1, 3, 1}));
        ASSERT_EQ(model.GetPointCount(), 6);
    }
}

// Memory for reading is bounded whatever the file's size: a sparse file of 512 MB (all NUL bytes,
// lines that are discarded) loads with a peak resident size far below its length.
TEST(ObjModelLoad, ReadingMemoryIsBoundedWhateverTheFileSize) {
    char path[] = "/tmp/pellucor-sparse-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{512} << 20), 0);
    close(fd);
    auto peakKilobytes = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) {
                return std::stol(line.substr(6));
            }
        }
        return 0L;
    };
    // Resets the peak to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = peakKilobytes();
    ObjModel model;
    EXPECT_TRUE(model.Load(path));
    const long grown = peakKilobytes() - before;
    std::remove(path);
    EXPECT_EQ(FacesPerObject(model), (std::vector<size_t>{0}));
    EXPECT_LT(grown, 64 * 1024) << "the peak grew by " << grown << " KB";
}

// The held input may end anywhere, also where a scan looks at the next character: every prefix of a
// small model, placed to end exactly where the first chunk (256 KB) and its buffer end, loads as the
// stdio reading loads it, so that a look past the held input is a read past the buffer.
TEST(ObjModelLoad, InputEndingAnywhereAtTheEndOfAFullChunk) {
    const std::string text = "v 1 2 3\nv -4.5 0x1p2 7e1\nvt 0.25 +.5\nv nan inf 9\nf 1/1 2//3 -1/1/1\n"
                             "f 1 2 3 4\nvn 0 1 0\nv 1 1 1\nf +1 -1 1 ";
    const size_t chunk = 256 * 1024;
    for (size_t size = 0; size <= text.size(); ++size) {
        SCOPED_TRACE("the first " + std::to_string(size) + " bytes");
        ObjModel model;
        StdioObjModel reference;
        LoadBoth(model, reference, std::string(chunk - size, '\n') + text.substr(0, size));
    }
}

// Lists far longer than the loader's storage blocks (a few thousand entries): faces that name entries
// on both sides of the blocks' seams, triangles and polygons, by first, last and relative index, load
// as the stdio reading loads them, per object and, when a last face needs it, file-wide.
TEST(ObjModelLoad, LongListsPerObjectAndAcrossTheFile) {
    std::string perObject;
    for (int object = 0; object < 3; ++object) {
        const int count = 3000 + 1500 * object;
        for (int i = 0; i < count; ++i) {
            perObject += "v " + std::to_string(object * 10000 + i) + " " + std::to_string(i % 7) + ".5 -" +
                         std::to_string(i) + "\n";
            perObject += "vt 0." + std::to_string(i) + " " + std::to_string(object) + "\n";
        }
        for (int i = 1; i + 5 <= count; i += 97) {
            const std::string a = std::to_string(i);
            const std::string b = std::to_string(count - i);
            const std::string c = std::to_string(i + 1);
            perObject += "f " + a + "/" + a + " " + b + "/" + c + " -" + c + "/-" + a + "\n";
            perObject += "f " + a + " " + c + " " + b + " -" + a + "\n";
            perObject +=
                "f " + a + "/1 " + c + "/2 " + std::to_string(i + 4) + "/3 -1/-1 " + b + "/4 -" + b + "/5\n";
        }
    }
    const struct {
        const char* name;
        std::string text;
        // Where the second object's first face begins: that object's first entry, or the file's.
        float firstX;
    } cases[] = {
        {"per object", perObject, 10000.0f},
        // 9000 is past the last object's 6000 positions but within the file's 13500.
        {"across the file", perObject + "f 9000/1 1/2 -1/-1\n", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjModel model = Loaded(c.text);
        EXPECT_EQ(model.GetSkippedFaceCount(), 0);
        EXPECT_EQ(model.GetPointCount(), 3000 + 4500 + 6000);
        ASSERT_EQ(model.objects.size(), 3u);
        EXPECT_EQ(model.objects[1].faces.at(0).corners[0].position[0], c.firstX);
    }
}

// The fuzz target's seed files, loaded both ways, twice into one model.
TEST(ObjModelLoad, LoadAgreesWithStdioOnTheSeedCorpus) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PELLUCOR_MODEL_CORPUS)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ObjModel model;
        StdioObjModel reference;
        LoadBoth(model, reference, text);
        LoadBoth(model, reference, text);
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace

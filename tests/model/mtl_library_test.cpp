// The .mtl reader against small files: each statement it uses and the ways exporters write them, the
// statements it skips, the bounds a hostile file meets, the file gate; the splitting of an mtllib line;
// and where a named file is found (either slash, ./, another case, another machine's path).
#include "model/mtl_library.h"
#include "platform/data_path.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testx::TempFolder;

// Goes through Parse on bytes in memory, so cases built on it never reach the file checks, chunked
// reads or error text of Load. The library is returned by value; a caller that wants one material
// from a temporary copies it out.
MtlLibrary Parsed(const std::string& text) {
    MtlLibrary library;
    library.Parse(text.data(), text.size());
    return library;
}

// A vector lets EXPECT_EQ compare the three channels at once and print them on a mismatch. The
// comparison is exact, so a parsed 0.1 has to be the very float 0.1f.
std::vector<float> Rgb(const float colour[3]) {
    return {colour[0], colour[1], colour[2]};
}

TEST(MtlLibrary, StatementsAsExportersWriteThem) {
    // A rejected Kd leaves the diffuse at 0.8 in each channel, and hasDiffuse tells that from a
    // colour the file gave. One number stands for all three channels. Finite values are clamped to
    // 0..1, so 2 -1 0.5 gives 1 0 0.5, but 1e99, too large for a float, drops the whole statement
    // instead of becoming 1. Keywords are case-sensitive: kd is not Kd.
    const struct {
        const char* text;
        std::vector<float> diffuse;
        bool hasDiffuse;
    } colours[] = {
        {"Kd 0.1 0.2 0.3", {0.1f, 0.2f, 0.3f}, true},
        {"Kd 0.5", {0.5f, 0.5f, 0.5f}, true},
        {"\tKd\t0.1\t0.2\t0.3\r", {0.1f, 0.2f, 0.3f}, true},
        {"Kd 2 -1 0.5", {1.0f, 0.0f, 0.5f}, true},
        {"Kd spectral ident.rfl 1", {0.8f, 0.8f, 0.8f}, false},
        {"Kd xyz 0.1 0.2 0.3", {0.8f, 0.8f, 0.8f}, false},
        {"Kd nan nan nan", {0.8f, 0.8f, 0.8f}, false},
        {"Kd 1e99 0 0", {0.8f, 0.8f, 0.8f}, false},
        {"kd 0.1 0.2 0.3", {0.8f, 0.8f, 0.8f}, false},
        {"Kd", {0.8f, 0.8f, 0.8f}, false},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.text);
        MtlLibrary library = Parsed(std::string("newmtl m\n") + c.text + "\n");
        ASSERT_EQ(library.materials.size(), 1u);
        EXPECT_EQ(Rgb(library.materials[0].diffuse), c.diffuse);
        EXPECT_EQ(library.materials[0].hasDiffuse, c.hasDiffuse);
    }

    // The name keeps its inner space and loses the trailing ones. The second half of the text
    // holds statements that must leave the checked fields alone.
    const Material m = Parsed("# exported\n"
                              "newmtl Wood Dark  \n"
                              "Ka 0.1 0.1 0.1\n"
                              "Ks 0.5 0.6 0.7\n"
                              "Ns 500\n"
                              "d 0.25\n"
                              "Tr 1\n"
                              "illum 2\nNi 1.45\nTf 1 1 1\nsharpness 60\nPr 0.5\nPm 0\naniso 0\nnorm n.png\n"
                              "bBackface 1\nvis_fadeIn 2\nmap_bump -bm 0.3 bump.png\nbump b.png\ndisp d.png\n"
                              "map_Ka a.png\nmap_d mask.png\nrefl -type sphere r.png\n")
                           .materials.at(0);
    EXPECT_EQ(m.name, "Wood Dark");
    EXPECT_EQ(Rgb(m.ambient), (std::vector<float>{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(Rgb(m.specular), (std::vector<float>{0.5f, 0.6f, 0.7f}));
    // Ns is scaled by 128 / 1000, so 500 gives 64. On that scale 5000 would be 640 and is held at
    // 128, the largest shininess fixed-function OpenGL accepts; a negative value is held at 0.
    EXPECT_FLOAT_EQ(m.shininess, 64.0f);
    // d is kept, Tr changes nothing; neither is drawn.
    EXPECT_FLOAT_EQ(m.dissolve, 0.25f);
    // None of the other map statements may be taken for map_Kd, though several share its prefix or
    // also name an image.
    EXPECT_EQ(m.diffuseMap, "");
    EXPECT_FLOAT_EQ(Parsed("newmtl m\nNs 5000\n").materials[0].shininess, 128.0f);
    EXPECT_FLOAT_EQ(Parsed("newmtl m\nNs -3\n").materials[0].shininess, 0.0f);
}

TEST(MtlLibrary, DiffuseMapOptionsAreReadPast) {
    // What is left after the options is the name, inner spaces included. Options such as -s take
    // one to three numbers: in "-s 2 wood.png" the first word that is no number ends them, while
    // in "-s 1 2 3 4.png" the limit of three does, leaving 4.png as the name. An unknown option is
    // not skipped, since how many values it takes cannot be told, and stays part of the name.
    // Backslashes are kept here; FindNamedFile deals with them.
    const struct {
        const char* text;
        const char* map;
    } cases[] = {
        {"map_Kd wood.png", "wood.png"},
        {"map_Kd -s 1 1 1 -o 0.5 0 0 wood.png", "wood.png"},
        {"map_Kd -s 2 wood.png", "wood.png"},
        {"map_Kd -o 0.5 0.5 my wood.png", "my wood.png"},
        {"map_Kd -clamp on -bm 0.5 -blendu off -blendv on -cc off textures\\Wood Grain.JPG  ",
         "textures\\Wood Grain.JPG"},
        {"map_Kd -imfchan r -texres 512 -boost 2 -mm 0 1 -t 0.1 0.2 0.3 ./t.tga", "./t.tga"},
        {"map_Kd -type sphere s.bmp", "s.bmp"},
        {"map_Kd -s 1 2 3 4.png", "4.png"},
        {"map_Kd -clamp on", ""},
        {"map_Kd", ""},
        {"map_Kd -unknown x.png", "-unknown x.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parsed(std::string("newmtl m\n") + c.text + "\n").materials.at(0).diffuseMap, c.map);
    }
}

TEST(MtlLibrary, MaterialsNamesAndOrder) {
    MtlLibrary library = Parsed("Kd 1 0 0\n" // before any newmtl: belongs to none
                                "newmtl red\nKd 1 0 0\n"
                                "newmtl\tglass pane\r\nKd 0 0 1\r\n"
                                "newmtl red\nKd 0 1 0\n" // a second definition: the first stands
                                "newmtl last");          // no newline at the end
    // Four newmtl lines give three materials, indexed in the order they first appear.
    ASSERT_EQ(library.materials.size(), 3u);
    EXPECT_EQ(library.Find("red"), 0);
    EXPECT_EQ(library.Find("glass pane"), 1);
    EXPECT_EQ(library.Find("last"), 2);
    EXPECT_EQ(library.Find("green"), -1);
    // The green Kd under the second red must reach neither the first red nor glass pane, the
    // material read just before it.
    EXPECT_EQ(Rgb(library.materials[0].diffuse), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Rgb(library.materials[1].diffuse), (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

TEST(MtlLibrary, HostileFilesMeetBounds) {
    // A line past the bound is skipped whole, the next one read.
    std::string longLine = "newmtl m\nKd 0 1 0 " + std::string(MtlLibrary::kMaxLine, ' ') + "\nKs 1 1 1\n";
    MtlLibrary library = Parsed(longLine);
    // The Kd values stand at the start of the long line, so a reader that cut the line at the
    // bound and parsed the rest would set this flag.
    EXPECT_EQ(library.materials[0].hasDiffuse, false);
    EXPECT_EQ(Rgb(library.materials[0].specular), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    // A million materials keep a bounded number, the rest counted; their statements go nowhere.
    TempFolder folder{"mtl"};
    std::string many;
    // The names all differ, so none is dropped as a repeat and the bound alone decides how many
    // are kept.
    for (int i = 0; i < 1000000; ++i) {
        many += "newmtl m" + std::to_string(i) + "\nKd 1 1 1\n";
    }
    const std::string path = folder.Write("many.mtl", many);
    MtlLibrary big;
    ASSERT_TRUE(big.Load(path.c_str()));
    EXPECT_EQ(big.materials.size(), MtlLibrary::kMaxMaterials);
    EXPECT_EQ(big.Skipped(), 1000000 - MtlLibrary::kMaxMaterials);
    // Lines across the reads' chunks.
    std::string padded = std::string(64 * 1024 - 5, '#') + "\nnewmtl across\nKd 0.5 0.25 1\n";
    // The 65531 marks and their newline fill 65532 bytes, so a 64 KiB boundary falls inside the
    // keyword, after "newm". The two parts must be joined before the line is parsed.
    const std::string across = folder.Write("across.mtl", padded);
    MtlLibrary chunked;
    ASSERT_TRUE(chunked.Load(across.c_str()));
    ASSERT_EQ(chunked.Find("across"), 0);
    EXPECT_EQ(Rgb(chunked.materials[0].diffuse), (std::vector<float>{0.5f, 0.25f, 1.0f}));
    // A stop request ends the load.
    std::atomic<bool> stop{true};
    MtlLibrary stopped;
    // The flag is set before the call, so Load returns false for the same file that loaded in full
    // above.
    EXPECT_FALSE(stopped.Load(path.c_str(), &stop));
}

TEST(MtlLibrary, OnlyRegularFilesAreRead) {
    TempFolder folder{"mtl"};
    // Nothing opens this pipe for writing, so a plain blocking open for reading would hang the
    // test; Load has to refuse it without waiting.
    const std::string fifo = folder.path + "fifo.mtl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder.path + "folder.mtl");
    // /dev/zero never ends, so reading it until end of file would not return. The folder and the
    // missing file are reported in the system's own words, the other two in a fixed text.
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {fifo, "Not a regular file"},
        {folder.path + "folder.mtl", std::strerror(EISDIR)},
        {"/dev/zero", "Not a regular file"},
        {folder.path + "missing.mtl", std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MtlLibrary library;
        EXPECT_FALSE(library.Load(c.path.c_str()));
        EXPECT_EQ(library.Error(), c.reason);
    }
    // An empty file is a successful load without materials, not an error.
    MtlLibrary empty;
    EXPECT_TRUE(empty.Load(folder.Write("empty.mtl", "").c_str()));
    EXPECT_TRUE(empty.materials.empty());
}

TEST(MtlLibrary, MtllibNamesOneLineOrMany) {
    // This set stands for the disk: the splitter learns which names exist only through the
    // callback, so the cases need no files.
    const std::set<std::string> onDisk = {"my model.mtl", "a b c.mtl", "a.mtl"};
    const auto exists = [&](const std::string& name) { return onDisk.count(name) != 0; };
    // Spaces both separate names and occur in them, so words are joined where the joined name
    // exists: "a b c.mtl" is one name, while "a.mtl b" is two because only a.mtl is found. Names
    // that do not exist are still returned, split at the white space, which leaves it to the
    // caller to report them.
    const struct {
        const char* rest;
        std::vector<std::string> names;
    } cases[] = {
        {"a.mtl", {"a.mtl"}},
        {"one.mtl two.mtl", {"one.mtl", "two.mtl"}},
        {"  one.mtl\ttwo.mtl  ", {"one.mtl", "two.mtl"}},
        {"my model.mtl", {"my model.mtl"}},
        {"x.mtl my model.mtl y.mtl", {"x.mtl", "my model.mtl", "y.mtl"}},
        {"a b c.mtl", {"a b c.mtl"}},
        {"a.mtl b", {"a.mtl", "b"}},
        {"./a.mtl", {"./a.mtl"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(SplitMtllibNames(c.rest, exists), c.names);
    }
}

TEST(NamedFiles, FoundAsWindowsExportersWriteThem) {
    TempFolder folder{"mtl"};
    folder.Write("Textures/Wood Grain.png", "x");
    folder.Write("beside.png", "x");
    const std::string f = folder.path;
    // Case is ignored in folder and file names alike, and the result has the spelling on disk. For
    // a path from another machine, its last part is looked for in the given folder. A name found
    // nowhere still gives a path, with its slashes turned, and not an empty string.
    const struct {
        const char* written;
        std::string found;
    } cases[] = {
        {"Textures/Wood Grain.png", f + "Textures/Wood Grain.png"},
        {"Textures\\Wood Grain.png", f + "Textures/Wood Grain.png"},
        {"./Textures/Wood Grain.png", f + "Textures/Wood Grain.png"},
        {".\\Textures\\Wood Grain.png", f + "Textures/Wood Grain.png"},
        {"TEXTURES\\wood grain.PNG", f + "Textures/Wood Grain.png"},
        {"C:\\Users\\someone\\Desktop\\beside.png", f + "beside.png"},
        {"C:\\Users\\someone\\Desktop\\BESIDE.PNG", f + "beside.png"},
        {"textures/missing.png", f + "textures/missing.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(FindNamedFile(f, c.written), c.found);
    }
    // The slash stays on the folder and a bare file name gives an empty one, so a name can be
    // appended directly in both cases.
    EXPECT_EQ(FolderOf("/a/b/model.obj"), "/a/b/");
    EXPECT_EQ(FolderOf("model.obj"), "");
    EXPECT_EQ(FindNamedFile(FolderOf(f + "m.obj"), "beside.png"), f + "beside.png");
}

} // namespace

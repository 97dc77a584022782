// Writes the textured fixtures and the README's textured model, as exporters write them: a cube with a
// checker texture (its PNG written here, through libpng) named with backslashes and another case than
// the file on disk, a model of two materials from two .mtl files on one mtllib line (one name with a
// space) with faces before any material and faces of a material never defined, and a vertex-coloured
// pyramid; and the README's model, a house of all three: checkered walls, a painted roof, a yard of
// vertex colours. With --triangles N, also a textured grid of about N triangles for the benchmarks.
// Usage: make_textured <folder> [--triangles N]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool WriteText(const std::string& path, const std::string& text) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && ok;
}

// Squares of `cell` pixels, orange and dark blue, the top left one orange; a size that is no power of two.
bool WriteChecker(const std::string& path, int width, int height, int cell) {
    std::vector<png_byte> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool first = (x / cell + y / cell) % 2 == 0;
            rgba.insert(rgba.end(),
                        {static_cast<png_byte>(first ? 240 : 20), static_cast<png_byte>(first ? 140 : 40),
                         static_cast<png_byte>(first ? 20 : 150), 255});
        }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

// A unit cube's eight corners and its six sides as quads, each side the whole texture.
const char* const kCubeCorners = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
const char* const kCubeSides[6] = {"f 1/1 4/2 3/3 2/4\n", "f 5/1 6/2 7/3 8/4\n", "f 1/1 2/2 6/3 5/4\n",
                                   "f 4/1 8/2 7/3 3/4\n", "f 1/1 5/2 8/3 4/4\n", "f 2/1 3/2 7/3 6/4\n"};

std::string CheckerCube() {
    std::string obj = "# A cube with a checker texture\nmtllib ./checker cube.mtl\n";
    obj += kCubeCorners;
    obj += "usemtl checker\n";
    for (const char* side : kCubeSides) {
        obj += side;
    }
    return obj;
}

std::string TwoMaterials() {
    std::string obj = "mtllib two materials.mtl extra.mtl\n";
    obj += kCubeCorners;
    obj += "g box\n";
    obj += kCubeSides[0]; // before any usemtl: the leaf's colour
    obj += "usemtl Red Paint\n";
    obj += kCubeSides[1];
    obj += kCubeSides[2];
    obj += "usemtl blue\n";
    obj += kCubeSides[3];
    obj += kCubeSides[4];
    obj += "usemtl never defined\n"; // the leaf's colour too
    obj += kCubeSides[5];
    return obj;
}

std::string Pyramid() {
    return "# vertex colours after the positions\n"
           "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 1 0 1 0 0 1\nv 0 0 1 1 1 0\nv 0.5 1 0.5 1 1 1\n"
           "f 1 2 5\nf 2 3 5\nf 3 4 5\nf 4 1 5\nf 1 4 3 2\n";
}

// Walls of 4 x 2.5 units, the texture twice along each, under a roof of Kd red, on a yard whose
// corners have colours of their own; it fits a leaf at its own size.
std::string House() {
    return "mtllib house.mtl\n"
           "v 0.5 0 0.5\nv 4.5 0 0.5\nv 4.5 0 4.5\nv 0.5 0 4.5\n"
           "v 0.5 2.5 0.5\nv 4.5 2.5 0.5\nv 4.5 2.5 4.5\nv 0.5 2.5 4.5\nv 2.5 4.2 2.5\n"
           "v 0 0.02 0 0.2 0.7 0.2\nv 5.5 0.02 0 0.9 0.8 0.2\nv 5.5 0.02 5.5 0.2 0.5 0.9\nv 0 0.02 5.5 0.8 "
           "0.3 0.6\n"
           "vt 0 0\nvt 2 0\nvt 2 1.25\nvt 0 1.25\n"
           "usemtl walls\n"
           "f 1/1 2/2 6/3 5/4\nf 2/1 3/2 7/3 6/4\nf 3/1 4/2 8/3 7/4\nf 4/1 1/2 5/3 8/4\n"
           "usemtl roof\n"
           "f 5 6 9\nf 6 7 9\nf 7 8 9\nf 8 5 9\n"
           "g yard\nusemtl\n"
           "f 10 11 12 13\n";
}

// A square of cells, two triangles each, the texture repeated once a cell.
std::string Grid(long triangles) {
    long side = 1;
    while (2 * (side + 1) * (side + 1) <= triangles) {
        ++side;
    }
    std::string obj = "mtllib checker cube.mtl\n";
    char line[320];
    for (long z = 0; z <= side; ++z) {
        for (long x = 0; x <= side; ++x) {
            std::snprintf(line, sizeof line, "v %.5f %.5f %.5f\nvt %ld %ld\n", 6.0 * x / side,
                          0.3 * ((x + z) % 2), 6.0 * z / side, x, z);
            obj += line;
        }
    }
    obj += "usemtl checker\n";
    for (long z = 0; z < side; ++z) {
        for (long x = 0; x < side; ++x) {
            const long a = z * (side + 1) + x + 1, b = a + 1, c = a + side + 1, d = c + 1;
            std::snprintf(line, sizeof line, "f %ld/%ld %ld/%ld %ld/%ld\nf %ld/%ld %ld/%ld %ld/%ld\n", a, a,
                          c, c, b, b, b, b, c, c, d, d);
            obj += line;
        }
    }
    return obj;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--triangles")) {
        std::fprintf(stderr, "usage: make_textured <folder> [--triangles N]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    mkdir((folder + "textures").c_str(), 0755);
    const bool ok =
        WriteChecker(folder + "textures/checker.png", 48, 40, 8) &&
        WriteText(folder + "checker cube.mtl",
                  "newmtl checker\nKa 1 1 1\nKd 1 1 1\nKs 0.3 0.3 0.3\nNs 50\nd 1\nTr 1\nillum 2\n"
                  "map_Kd -s 1 1 1 -o 0 0 0 -clamp off Textures\\Checker.PNG\nmap_bump -bm 0.2 "
                  "missing-bump.png\n") &&
        WriteText(folder + "checker_cube.obj", CheckerCube()) &&
        WriteText(folder + "two materials.mtl",
                  "newmtl Red Paint\nKd 0.9 0.1 0.1\nKs 0.5 0.5 0.5\nNs 200\n") &&
        WriteText(folder + "extra.mtl", "# a second library\nnewmtl blue\nKd 0.1 0.2 0.9\n") &&
        WriteText(folder + "two_materials.obj", TwoMaterials()) &&
        WriteText(folder + "vertex_colours.obj", Pyramid()) &&
        WriteText(folder + "house.mtl", "newmtl walls\nKd 1 1 1\nmap_Kd textures/checker.png\n"
                                        "newmtl roof\nKd 0.75 0.15 0.1\nKs 0.6 0.6 0.6\nNs 300\n") &&
        WriteText(folder + "house.obj", House()) &&
        (argc == 2 || WriteText(folder + "textured_grid.obj", Grid(std::atol(argv[3]))));
    return ok ? 0 : 1;
}

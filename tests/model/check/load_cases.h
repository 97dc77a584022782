// The face-line cases both builds must load alike: the corner forms, relative indices, indices past int,
// the numbering a file is read with, and polygons. Shared by the native test and the check program
// cross-built for Windows.
#pragma once

#include "model/model.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace loadcases {

struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> facesPerObject;
    int faces;
    // The first kept triangle, corner by corner: x, y, z, u, v. Empty: not checked.
    std::vector<float> firstFace;
    // The same for the last kept triangle.
    std::vector<float> lastFace = {};
    // The area the triangles cover, each counted whole; negative: not checked.
    double area = -1;
};

// Three positions and three texture coordinates, each corner its own numbers.
inline const std::string kTextured = "v 1 0 0\nv 2 0 0\nv 3 0 0\nvt 0.1 0\nvt 0.2 0\nvt 0.3 0\n";
inline const std::string kPlain = "v 1 0 0\nv 2 0 0\nv 3 0 0\n";
// A second part numbered on from the first, as exporters write it.
inline const std::string kSecondPart = "v 7 0 0\nv 8 0 0\nv 9 0 0\n";
inline const std::string kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
// An L of area 3, begun at a corner from which a fan leaves the L.
inline const std::string kL = "v 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\nv 0 0 0\nv 2 0 0\n";
// A five-pointed star in the x-z plane, begun at an inner corner, turning clockwise seen from above.
inline const std::string kStar =
    "v -0.5878 0 -0.809\nv -1.9021 0 -0.618\nv -0.9511 0 0.309\nv -1.1756 0 1.618\n"
    "v 0 0 1\nv 1.1756 0 1.618\nv 0.9511 0 0.309\nv 1.9021 0 -0.618\n"
    "v 0.5878 0 -0.809\nv 0 0 -2\n";
// Its area by the shoelace formula over the same numbers.
inline double StarArea() {
    const double u[] = {-0.5878, -1.9021, -0.9511, -1.1756, 0, 1.1756, 0.9511, 1.9021, 0.5878, 0};
    const double v[] = {-0.809, -0.618, 0.309, 1.618, 1, 1.618, 0.309, -0.618, -0.809, -2};
    double twice = 0;
    for (int i = 0; i < 10; ++i) {
        twice += u[i] * v[(i + 1) % 10] - u[(i + 1) % 10] * v[i];
    }
    return (twice < 0 ? -twice : twice) / 2;
}

// A square of side 4 with a square hole of side 2, the hole joined to the outline's first corner by a
// bridge walked there and back: area 12.
inline const std::string kBridgedSquare =
    "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 1 1 0\nv 3 1 0\nv 3 3 0\nv 1 3 0\n"
    "f 1 2 3 4 1 5 8 7 6 5\n";
// A letter-like outline, 4 × 6, with two holes of 2 × 1.5, each joined to an outline corner: area 18.
inline const std::string kTwoHoles =
    "v 0 0 0\nv 4 0 0\nv 4 6 0\nv 0 6 0\nv 1 1 0\nv 1 2.5 0\nv 3 2.5 0\nv 3 1 0\n"
    "v 1 5 0\nv 3 5 0\nv 3 3.5 0\nv 1 3.5 0\nf 1 2 3 4 9 10 11 12 9 4 1 5 6 7 8 5\n";

// Twice the signed area of the polygon through the points, by the shoelace formula.
inline double TwiceArea(const std::vector<std::vector<double>>& p) {
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return twice;
}

inline std::string PositionLines(const std::vector<std::vector<double>>& points) {
    std::string text;
    char line[80];
    for (const auto& p : points) {
        std::snprintf(line, sizeof line, "v %.6f %.6f 0\n", p[0], p[1]);
        text += line;
    }
    return text;
}

// The points as written by PositionLines, so that areas are taken of the numbers the loader reads.
inline std::vector<std::vector<double>> AsWritten(const std::vector<std::vector<double>>& points) {
    std::vector<std::vector<double>> written;
    for (const auto& p : points) {
        written.push_back({static_cast<double>(static_cast<float>(std::stod(std::to_string(p[0])))),
                           static_cast<double>(static_cast<float>(std::stod(std::to_string(p[1]))))});
    }
    return written;
}

// An octagonal ring, radii 2 and 1, the inner octagon walked the other way from a bridge.
inline std::vector<std::vector<double>> Octagon(double radius) {
    std::vector<std::vector<double>> points;
    for (int k = 0; k < 8; ++k) {
        points.push_back(
            {radius * std::cos(k * std::numbers::pi / 4), radius * std::sin(k * std::numbers::pi / 4)});
    }
    return points;
}
inline std::string RingText() {
    std::vector<std::vector<double>> points = Octagon(2);
    const std::vector<std::vector<double>> inner = Octagon(1);
    points.insert(points.end(), inner.begin(), inner.end());
    return PositionLines(points) + "f 1 2 3 4 5 6 7 8 1 9 16 15 14 13 12 11 10 9\n";
}
inline double RingArea() {
    return (TwiceArea(AsWritten(Octagon(2))) - TwiceArea(AsWritten(Octagon(1)))) / 2;
}

// A comb of `teeth` teeth, 4 × teeth corners (and a corner more half-way along its base when `extra`),
// area 4 × teeth - 1, begun at a corner whose fan crosses the gaps between the teeth.
inline std::vector<std::vector<double>> Comb(int teeth, bool extra) {
    std::vector<std::vector<double>> points = {{0, 0}};
    if (extra) {
        points.push_back({teeth - 0.5, 0});
    }
    points.push_back({2.0 * teeth - 1, 0});
    for (int i = teeth - 1; i >= 0; --i) {
        points.push_back({2.0 * i + 1, 3});
        points.push_back({2.0 * i, 3});
        if (i > 0) {
            points.push_back({2.0 * i, 1});
            points.push_back({2.0 * i - 1, 1});
        }
    }
    return points;
}
inline std::string PolygonText(const std::vector<std::vector<double>>& points) {
    std::string face = "f";
    for (size_t k = 1; k <= points.size(); ++k) {
        face += " " + std::to_string(k);
    }
    return PositionLines(points) + face + "\n";
}
// What a fan from the first corner covers, each triangle counted whole.
inline double FanArea(const std::vector<std::vector<double>>& points) {
    double area = 0;
    for (size_t k = 1; k + 1 < points.size(); ++k) {
        area += std::fabs(TwiceArea({points[0], points[k], points[k + 1]})) / 2;
    }
    return area;
}

// " 1 2 3 1 2 3 …", `count` indices.
inline std::string Corners(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += " " + std::to_string(k % 3 + 1);
    }
    return text;
}

inline std::vector<Case> Cases() {
    return {
        {"pairs",
         kTextured + "f 1/3 2/2 3/1\n",
         {1},
         1,
         {1, 0, 0, 0.3f, 0, 2, 0, 0, 0.2f, 0, 3, 0, 0, 0.1f, 0}},
        {"plain", kPlain + "f 3 1 2\n", {1}, 1, {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
        {"position/texture/normal: the normal index is read and not used",
         kTextured + "vn 0 0 1\nf 1/2/1 2/3/9 3/1/1\n",
         {1},
         1,
         {1, 0, 0, 0.2f, 0, 2, 0, 0, 0.3f, 0, 3, 0, 0, 0.1f, 0}},
        {"position//normal before any texture coordinate",
         kPlain + "f 1//1 2//1 3//1\n",
         {1},
         1,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        {"position//normal takes texture coordinate (0, 0)",
         kTextured + "f 3//1 2//1 1//1\n",
         {1},
         1,
         {3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        // As CAD exporters write them: a slash with nothing after it leaves that index out.
        {"corners with an empty texture or normal index",
         kTextured + "f 1/ 2/ 3/\nf 3// 2// 1//\nf 1/ 2/3 3//\nf 3/1/ 2/2/ 1/ \n",
         {4},
         4,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0},
         {3, 0, 0, 0.1f, 0, 2, 0, 0, 0.2f, 0, 1, 0, 0, 0, 0}},
        {"three indices after texture coordinates take (0, 0)",
         kTextured + "f 1 2 3\n",
         {1},
         1,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        {"each corner in its own form",
         kTextured + "f 1 2/3 3//1\nf 3/1/1 1//2 2\n",
         {2},
         2,
         {1, 0, 0, 0, 0, 2, 0, 0, 0.3f, 0, 3, 0, 0, 0, 0}},
        {"a quad in the full form gives two triangles, with their corners' texture coordinates",
         kTextured + "v 4 0 0\nf 4/1/1 3/2/1 2/3/1 1/1/1\n",
         {2},
         1,
         {4, 0, 0, 0.1f, 0, 3, 0, 0, 0.2f, 0, 2, 0, 0, 0.3f, 0},
         {4, 0, 0, 0.1f, 0, 2, 0, 0, 0.3f, 0, 1, 0, 0, 0.1f, 0}},
        {"a convex polygon is a fan that covers it", kSquare + "f 1 2 3 4\n", {2}, 1, {}, {}, 1.0},
        {"a concave L is clipped, not fanned", kL + "f 1 2 3 4 5 6\n", {4}, 1, {}, {}, 3.0},
        {"a concave star is clipped, not fanned",
         kStar + "f 1 2 3 4 5 6 7 8 9 10\n",
         {8},
         1,
         {},
         {},
         StarArea()},
        {"a square with a hole joined by a bridge leaves the hole out", kBridgedSquare, {8}, 1, {}, {}, 12},
        {"a ring", RingText(), {16}, 1, {}, {}, RingArea()},
        {"a letter with two holes", kTwoHoles, {14}, 1, {}, {}, 18},
        // The splitter's bound: up to 256 corners a concave polygon is clipped, past it fanned.
        {"a concave polygon of 256 corners is clipped", PolygonText(Comb(64, false)), {254}, 1, {}, {}, 255},
        {"a concave polygon of 257 corners is fanned",
         PolygonText(Comb(64, true)),
         {255},
         1,
         {},
         {},
         FanArea(AsWritten(Comb(64, true)))},
        {"a polygon's corners end at its line's end",
         kSquare + "f 1 2 3 4 \t\n4 3 2 1\nf 1 2 3 4/\nv 5 5 5\n",
         {4, 0},
         2,
         {},
         {},
         2.0},
        {"a two-part model numbered across the file",
         kPlain + "f 1 2 3\n" + kSecondPart + "f 4 5 6\nf 6 -1 1\n",
         {1, 2},
         3,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0},
         {9, 0, 0, 0, 0, 9, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"texture coordinates between faces, numbered across the file",
         kTextured + "v 4 0 0\nf 1/1 2/2 3/3\nvt 0.5 0\nf 1/4 2/4 4/4\n",
         {1, 1},
         2,
         {1, 0, 0, 0.1f, 0, 2, 0, 0, 0.2f, 0, 3, 0, 0, 0.3f, 0},
         {1, 0, 0, 0.5f, 0, 2, 0, 0, 0.5f, 0, 4, 0, 0, 0.5f, 0}},
        // The second part's first face resolves per object too (to 7 8 9), but the file is read across.
        {"faces before the first file-wide face are numbered across the file too",
         kPlain + "f 9 9 9\n" + kSecondPart + "f 1 2 3\nf 4 5 6\nf 6 5 4\n",
         {0, 3},
         4,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0},
         {9, 0, 0, 0, 0, 8, 0, 0, 0, 0, 7, 0, 0, 0, 0}},
        // One face resolves only per object, one only across the file (naming its own part's entries).
        {"a tie between the numberings reads per object",
         kPlain + "f 9 9 9\n" + kSecondPart + "f 1 2 3\nf 4 5 6\n",
         {0, 1},
         3,
         {7, 0, 0, 0, 0, 8, 0, 0, 0, 0, 9, 0, 0, 0, 0}},
        // Across the file the second part's faces would name the first part's entries.
        {"one stray face does not renumber a file written per object",
         kPlain + "f 1 2 3\n" + kSecondPart + "f 1 2 3\nf 3 2 1\nf 1 2 4\n",
         {1, 2},
         4,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0},
         {9, 0, 0, 0, 0, 8, 0, 0, 0, 0, 7, 0, 0, 0, 0}},
        {"mixed and relative indices numbered across the file",
         kTextured + "f 1/1 2/2 3/1\nv 4 0 0\nvt 0.4 0\nf -1/-1 1/2 -3//5\n",
         {1, 1},
         2,
         {1, 0, 0, 0.1f, 0, 2, 0, 0, 0.2f, 0, 3, 0, 0, 0.1f, 0},
         {4, 0, 0, 0.4f, 0, 1, 0, 0, 0.2f, 0, 2, 0, 0, 0, 0}},
        // The hexagon 1 … 6 is read per object (the L), then again from the file's first entries.
        {"polygons before the first file-wide face are split again",
         kSquare + "f 1 2 3 4\n" + kL + "f 1 2 3 4 5 6\nf 5 6 7 8 9 10\n",
         {2, 8},
         3,
         {}},
        {"a per-object file keeps its numbering, relative indices and skipped faces",
         kTextured + "f 3/1 2/2 1/3\n" + kSecondPart + "vt 0.7 0\nf -1/1 1/-1 2/1/1\nf 1 2 99\n" + kPlain +
             "f 0 1 2\nf 3 -3 2\n",
         {1, 1, 1},
         5,
         {3, 0, 0, 0.1f, 0, 2, 0, 0, 0.2f, 0, 1, 0, 0, 0.3f, 0},
         {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
        {"a Ctrl-Z is a byte like any other",
         kPlain + "f 1 2 3\n\x1a\n" + kSecondPart + "f 1 2 3\n\x1a",
         {1, 1},
         2,
         {}},
        {"a comment is one line, whatever it holds past its 100th character",
         kPlain + "#" + std::string(99, 'x') + "f 1 2 3 v 4 5 6 " + std::string(184, 'y') + "\n",
         {0},
         0,
         {}},
        {"a face of 65536 corners is kept, one of 65537 is skipped",
         kPlain + "f" + Corners(65536) + "\nf" + Corners(65537) + "\n",
         {65534},
         2,
         {}},
        {"a bare v before CR LF takes the line after it, as text mode reads it",
         "v\r\n" + kPlain + "f 1 2 3\r\n",
         {0},
         1,
         {}},
        {"relative indices count back from the latest entry",
         kTextured + "f -1/-3 -2/-2 -3/-1\n",
         {1},
         1,
         {3, 0, 0, 0.1f, 0, 2, 0, 0, 0.2f, 0, 1, 0, 0, 0.3f, 0}},
        {"relative indices count within the current object",
         kPlain + "f 1 2 3\nv 7 0 0\nv 8 0 0\nf -2 -1 -2\n",
         {1, 1},
         2,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        {"a relative index before the object's first entry skips the face",
         kPlain + "f -4 -1 -2\n",
         {0},
         1,
         {}},
        {"a relative texture index before the first entry skips the face",
         kTextured + "f 1/-4 2/1 3/1\n",
         {0},
         1,
         {}},
        {"index 0 skips the face", kTextured + "f 0/1 2/1 3/1\nf 1/0 2/1 3/1\n", {0}, 2, {}},
        {"an index past the list skips the face", kTextured + "f 1/1 2/4 3/1\nf 4 1 2\n", {0}, 2, {}},
        {"a texture index before any texture coordinate skips the face",
         kPlain + "f 1/1 2/1 3/1\n",
         {0},
         1,
         {}},
        {"a face before any position skips", "f 1 2 3\n" + kPlain, {0, 0}, 1, {}},
        // A corner cut short at the end of its line reads on into the next one, as a scan skips any white
        // space, and that line goes with it: the "#" line here.
        {"a corner missing its number skips the face",
         kTextured + "f 1/x 2/1 3/1\nf 1//x 2//1 3//1\nf 1/1/x 2 3\nf 1 2 x\nf 1/\n#\n",
         {0},
         5,
         {}},
        {"a blank before a slash ends the corner", kTextured + "f 1 /1 2 3\n", {0}, 1, {}},
        {"signs and leading zeros",
         kPlain + "f +1 0002 -0001\n",
         {1},
         1,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        {"the largest and smallest int are indices like any other",
         kPlain + "f 2147483647 1 2\nf -2147483648 1 2\n",
         {0},
         2,
         {}},
        {"a position index past int skips the face",
         kPlain + "f 4294967297 2 3\nf 1 2 2147483648\nf -2147483649 1 2\nf 99999999999999999999 1 2\n",
         {0},
         4,
         {}},
        {"a texture or normal index past int skips the face",
         kTextured + "f 1/4294967297 2/1 3/1\nf 1//4294967298 2//1 3//1\nf 1/1/-4294967295 2 3\n",
         {0},
         3,
         {}},
        // The corners of a face are read on across the line's end, the next line going with them.
        {"a normal index past int ends the scan as a position index does",
         "v 0 0 0\nf 1//4294967297\nf 1 1 1\nf 4294967297\nf 1 1 1\n",
         {0},
         2,
         {}},
        {"an index of 5000 digits skips the face",
         kPlain + "f " + std::string(5000, '1') + " 2 3\nf 1 2 3\n",
         {1},
         2,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
    };
}

inline std::vector<size_t> FacesPerObject(const Model& model) {
    std::vector<size_t> faces;
    for (const ModelObject& object : model.objects) {
        faces.push_back(object.faces.size());
    }
    return faces;
}

// Empty when the face's corners hold `expected` (x, y, z, u, v per corner) and normals (0, 0, 0).
inline std::string FaceDifference(const Face& face, const std::vector<float>& expected) {
    for (int k = 0; k < 3; ++k) {
        const Vertex& v = face.corners[k];
        const float got[5] = {v.position[0], v.position[1], v.position[2], v.texCoord[0], v.texCoord[1]};
        for (int i = 0; i < 5; ++i) {
            if (got[i] != expected[static_cast<size_t>(k * 5 + i)]) {
                return "corner " + std::to_string(k + 1) + " value " + std::to_string(i + 1) + " is " +
                       std::to_string(got[i]);
            }
        }
        if (v.normal.x != 0.0f || v.normal.y != 0.0f || v.normal.z != 0.0f) {
            return "a normal is not (0, 0, 0)";
        }
    }
    return "";
}

// What the triangles cover, each counted whole: where they overlap or leave the polygon, more than it.
inline double Area(const std::vector<const Face*>& faces) {
    double area = 0;
    for (const Face* face : faces) {
        const float* a = face->corners[0].position;
        const float* b = face->corners[1].position;
        const float* c = face->corners[2].position;
        const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        area += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
    }
    return area;
}

// Empty when `model` holds what `c` expects; otherwise what differs.
template <class M> std::string Mismatch(const Case& c, const M& model) {
    if (FacesPerObject(model) != c.facesPerObject) {
        return "faces per object differ";
    }
    if (model.GetFaceCount() != c.faces) {
        return "faceCount " + std::to_string(model.GetFaceCount()) + ", expected " + std::to_string(c.faces);
    }
    std::vector<const Face*> faces;
    for (const ModelObject& object : model.objects) {
        for (const Face& face : object.faces) {
            faces.push_back(&face);
        }
    }
    if (c.area >= 0 && std::fabs(Area(faces) - c.area) > 1e-5 * (1 + c.area)) {
        return "the triangles cover " + std::to_string(Area(faces)) + ", not " + std::to_string(c.area);
    }
    if (!c.firstFace.empty() && faces.empty()) {
        return "no triangle";
    }
    std::string difference = c.firstFace.empty() ? "" : FaceDifference(*faces.front(), c.firstFace);
    if (difference.empty() && !c.lastFace.empty()) {
        difference = FaceDifference(*faces.back(), c.lastFace);
    }
    return difference.empty() ? "" : (c.lastFace.empty() ? "" : "first or last face: ") + difference;
}

} // namespace loadcases

// PolygonSplitter on polygons of our own: the triangles always number corners - 2 and are made of the
// corners themselves; convex polygons are fanned, concave ones clipped so that the triangles cover just
// the polygon (counted whole, they add up to its area), edges that touch included; self-crossing and
// degenerate ones are fanned. Holes joined by bridges are in the loader's table (check/load_cases.h).
#include "model/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Point {
    float x, y, z;
};

std::vector<Vertex> Corners(const std::vector<Point>& points) {
    std::vector<Vertex> corners;
    for (size_t i = 0; i < points.size(); ++i) {
        Vertex v;
        v.position[0] = points[i].x;
        v.position[1] = points[i].y;
        v.position[2] = points[i].z;
        // Each corner's own texture coordinates, to find it again in the triangles.
        v.texCoord[0] = static_cast<float>(i);
        v.texCoord[1] = 0.5f;
        corners.push_back(v);
    }
    return corners;
}

double TriangleArea(const Face& face) {
    const float* a = face.corners[0].position;
    const float* b = face.corners[1].position;
    const float* c = face.corners[2].position;
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
}

// The corner numbers of each triangle, found by their texture coordinates.
std::vector<std::vector<int>> CornerNumbers(const std::vector<Face>& faces,
                                            const std::vector<Vertex>& corners) {
    std::vector<std::vector<int>> numbers;
    for (const Face& face : faces) {
        std::vector<int> triangle;
        for (const Vertex& v : face.corners) {
            const int k = static_cast<int>(v.texCoord[0]);
            EXPECT_EQ(std::memcmp(&v, &corners[static_cast<size_t>(k)], sizeof v), 0)
                << "not a copy of a corner";
            triangle.push_back(k);
        }
        numbers.push_back(triangle);
    }
    return numbers;
}

std::vector<std::vector<int>> Fan(int count) {
    std::vector<std::vector<int>> fan;
    for (int k = 1; k + 1 < count; ++k) {
        fan.push_back({0, k, k + 1});
    }
    return fan;
}

// A comb of `teeth` teeth, 4 × teeth corners, area 4 × teeth - 1, begun at a corner whose fan crosses
// the gaps between the teeth.
std::vector<Point> Comb(int teeth) {
    std::vector<Point> points = {{0, 0, 0}, {2.0f * teeth - 1, 0, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        points.push_back({2.0f * i + 1, 3, 0});
        points.push_back({2.0f * i, 3, 0});
        if (i > 0) {
            points.push_back({2.0f * i, 1, 0});
            points.push_back({2.0f * i - 1, 1, 0});
        }
    }
    return points;
}

std::vector<Point> Reversed(std::vector<Point> points) {
    return std::vector<Point>(points.rbegin(), points.rend());
}

// In the plane x + y + z = 0 seen along (1, 1, 1): the L of area 3 tilted, its area scaled by sqrt(3)
// from the area of its x-y shadow.
std::vector<Point> Tilted(const std::vector<Point>& points) {
    std::vector<Point> tilted;
    for (const Point& p : points) {
        tilted.push_back({p.x, p.y, -p.x - p.y});
    }
    return tilted;
}

const std::vector<Point> kL = {{2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}};

TEST(PolygonSplitter, CoversThePolygon) {
    const struct {
        const char* what;
        std::vector<Point> points;
        double area;
        bool fan;
    } cases[] = {
        {"a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.5, true},
        {"a convex pentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}}, 7, true},
        {"a square with a corner on one side",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         4,
         true},
        {"an L begun at its concave corner's neighbour", kL, 3, false},
        {"the L turning the other way", Reversed(kL), 3, false},
        {"the L tilted out of every axis plane", Tilted(kL), 3 * std::sqrt(3.0), false},
        {"a comb of 64 corners", Comb(16), 63, false},
        {"a corner given twice in a concave polygon",
         {{2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}},
         3,
         false},
        {"two loops touching at a corner, both turning one way",
         {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}},
         2,
         false},
        {"a comb standing in the y-z plane",
         [] {
             std::vector<Point> points;
             for (const Point& p : Comb(5)) {
                 points.push_back({0, p.y, p.x});
             }
             return points;
         }(),
         19, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Vertex> corners = Corners(c.points);
        std::vector<Face> faces(1);
        PolygonSplitter splitter;
        splitter.Split(corners.data(), corners.size(), faces);
        faces.erase(faces.begin());
        ASSERT_EQ(faces.size(), corners.size() - 2);
        double area = 0;
        for (const Face& face : faces) {
            area += TriangleArea(face);
        }
        EXPECT_NEAR(area, c.area, 1e-4);
        const auto numbers = CornerNumbers(faces, corners);
        EXPECT_EQ(numbers == Fan(static_cast<int>(corners.size())), c.fan);
    }
}

TEST(PolygonSplitter, FansWhatCannotBeClipped) {
    std::vector<Point> manyTeeth = Comb(static_cast<int>(PolygonSplitter::kMaxClipped / 4) + 1);
    const struct {
        const char* what;
        std::vector<Point> points;
    } cases[] = {
        {"a bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"a concave polygon crossing itself",
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, -2, 0}, {0, 4, 0}, {1, 1, 0}}},
        {"all corners on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"all corners in one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"a bow tie through a corner, its small loop turning the other way",
         {{0, 0, 0}, {4, 0, 0}, {2, 2, 0}, {1, 3, 0}, {3, 3, 0}, {2, 2, 0}}},
        {"a corner at infinity", {{2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {INFINITY, 2, 0}, {0, 0, 0}, {2, 0, 0}}},
        {"a corner that is not a number",
         {{2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {NAN, 2, 0}, {0, 0, 0}, {2, 0, 0}}},
        {"a concave polygon of more corners than are clipped", manyTeeth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Vertex> corners = Corners(c.points);
        std::vector<Face> faces;
        PolygonSplitter splitter;
        splitter.Split(corners.data(), corners.size(), faces);
        EXPECT_EQ(CornerNumbers(faces, corners), Fan(static_cast<int>(corners.size())));
    }
}

} // namespace

// Computed normals: smooth across shallow angles, sharp across creases, per object, and only where the
// corner has none of its own.
#include <gtest/gtest.h>

#include "model/normals.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using P = std::array<float, 3>;

Face Triangle(P a, P b, P c) {
    Face face;
    const P corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            face.corners[i].position[k] = corners[i][k];
        }
    }
    return face;
}

ModelObject ObjectOf(std::vector<Face> faces) {
    ModelObject object;
    object.faces = std::move(faces);
    return object;
}

void ExpectNormal(const Vec3& got, double x, double y, double z, double tolerance = 1e-6) {
    const double length = std::sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(got.x, x / length, tolerance);
    EXPECT_NEAR(got.y, y / length, tolerance);
    EXPECT_NEAR(got.z, z / length, tolerance);
}

// A unit cube of twelve triangles wound outward, its corners shared by three faces at right angles.
std::vector<Face> Cube() {
    const P v[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    std::vector<Face> faces;
    for (const auto& q : quads) {
        faces.push_back(Triangle(v[q[0]], v[q[1]], v[q[2]]));
        faces.push_back(Triangle(v[q[0]], v[q[2]], v[q[3]]));
    }
    return faces;
}

TEST(ComputeNormals, CubeCornersKeepTheirFacesNormal) {
    Model model;
    model.objects.push_back(ObjectOf(Cube()));
    ASSERT_TRUE(ComputeNormals(model));
    for (const Face& face : model.objects[0].faces) {
        const float* a = face.corners[0].position;
        const float* b = face.corners[1].position;
        const float* c = face.corners[2].position;
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        for (const Vertex& corner : face.corners) {
            ExpectNormal(corner.normal, u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]);
        }
    }
}

// A sphere of 24 x 16 quads (split in two), wound outward: each corner's normal points away from the
// centre, and the same at every corner of one position, the poles included.
TEST(ComputeNormals, SphereCornersPointOutward) {
    std::vector<Face> faces;
    auto at = [](int ring, int step) {
        if (ring == 0 || ring == 16) {
            return P{0.0f, ring == 0 ? 1.0f : -1.0f, 0.0f};
        }
        const double theta = M_PI * ring / 16, phi = 2 * M_PI * (step % 24) / 24;
        return P{static_cast<float>(std::sin(theta) * std::cos(phi)), static_cast<float>(std::cos(theta)),
                 static_cast<float>(std::sin(theta) * std::sin(phi))};
    };
    for (int ring = 0; ring < 16; ++ring) {
        for (int step = 0; step < 24; ++step) {
            const P a = at(ring, step), b = at(ring, step + 1), c = at(ring + 1, step + 1),
                    d = at(ring + 1, step);
            if (ring != 0) {
                faces.push_back(Triangle(a, b, c));
            }
            if (ring != 15) {
                faces.push_back(Triangle(a, c, d));
            }
        }
    }
    Model model;
    model.objects.push_back(ObjectOf(faces));
    ASSERT_TRUE(ComputeNormals(model));
    for (const Face& face : model.objects[0].faces) {
        for (const Vertex& corner : face.corners) {
            const float* p = corner.position;
            // The pole's ring of faces averages to straight up or down; elsewhere a corner's four to six
            // faces lie around the radius, far closer than a flat face (up to 0.1 off).
            ExpectNormal(corner.normal, p[0], p[1], p[2], 0.03);
        }
    }
}

// Two triangles on a shared edge along z, folded by `angle` degrees: below 60 the shared corners get
// the one normal halfway between, above they keep each their own.
TEST(ComputeNormals, FoldsBelowSixtyDegreesAreSmoothAndAboveSharp) {
    for (double angle : {30.0, 55.0, 65.0, 90.0}) {
        SCOPED_TRACE(angle);
        const double r = angle * M_PI / 180;
        const P wing = {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)), 0.5f};
        Model model;
        // The first lies in y = 0 with its normal +y; the second rises to `wing`.
        model.objects.push_back(
            ObjectOf({Triangle({0, 0, 1}, {0, 0, 0}, {-1, 0, 0.5f}), Triangle({0, 0, 0}, {0, 0, 1}, wing)}));
        ASSERT_TRUE(ComputeNormals(model));
        const Face& flat = model.objects[0].faces[0];
        const Face& raised = model.objects[0].faces[1];
        const double second[3] = {-std::sin(r), std::cos(r), 0.0};
        if (angle < 60) {
            ExpectNormal(flat.corners[0].normal, second[0], second[1] + 1.0, 0.0);
            ExpectNormal(raised.corners[1].normal, second[0], second[1] + 1.0, 0.0);
        } else {
            ExpectNormal(flat.corners[0].normal, 0.0, 1.0, 0.0);
            ExpectNormal(raised.corners[1].normal, second[0], second[1], second[2]);
        }
        // Corners no other triangle shares keep their own triangle's normal either way.
        ExpectNormal(flat.corners[2].normal, 0.0, 1.0, 0.0);
        ExpectNormal(raised.corners[2].normal, second[0], second[1], second[2]);
    }
}

// A normal the file gave stays; objects do not smooth into each other; a triangle without area gives
// no direction; one at float's smallest sizes still does; -0 and +0 are one position.
TEST(ComputeNormals, KeepsGivenNormalsAndWorksPerObject) {
    Model model;
    std::vector<Face> given = {Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    given[0].corners[1].normal = Vec3(0.0f, 0.0f, -1.0f);
    model.objects.push_back(ObjectOf(given));
    // The same corner (0, 0, 0) in an object of its own, at 45 degrees to the first, written -0 in one
    // of its two triangles, which meet at 18 degrees.
    model.objects.push_back(ObjectOf(
        {Triangle({-0.0f, 0, 0}, {0, 1, 1}, {1, 0, 0}), Triangle({0, 0, 0}, {0, 1, 0.5f}, {1, 0, 0})}));
    model.objects.push_back(ObjectOf(
        {Triangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), Triangle({0, 0, 0}, {1e-40f, 0, 0}, {0, 1e-40f, 0})}));
    ASSERT_TRUE(ComputeNormals(model));
    const Face& first = model.objects[0].faces[0];
    ExpectNormal(first.corners[0].normal, 0, 0, 1);
    ExpectNormal(first.corners[1].normal, 0, 0, -1);
    ExpectNormal(first.corners[2].normal, 0, 0, 1);
    // The unit normals (0, 1, -1) / sqrt 2 and (0, 1, -2) / sqrt 5, weighted by the triangles' angles at
    // the shared corners: 90 degrees each at the origin, acos(1 / sqrt 3) and acos(2 / 3) at (1, 0, 0).
    const double n1[2] = {1 / std::sqrt(2.0), -1 / std::sqrt(2.0)},
                 n2[2] = {1 / std::sqrt(5.0), -2 / std::sqrt(5.0)};
    const double a1 = std::acos(1 / std::sqrt(3.0)), a2 = std::acos(2.0 / 3.0);
    const Face& minus = model.objects[1].faces[0];
    ExpectNormal(minus.corners[0].normal, 0, n1[0] + n2[0], n1[1] + n2[1]);
    ExpectNormal(minus.corners[1].normal, 0, 1, -1);
    ExpectNormal(minus.corners[2].normal, 0, a1 * n1[0] + a2 * n2[0], a1 * n1[1] + a2 * n2[1]);
    for (const Vertex& corner : model.objects[2].faces[0].corners) {
        EXPECT_EQ(corner.normal.x, 0.0f);
        EXPECT_EQ(corner.normal.y, 0.0f);
        EXPECT_EQ(corner.normal.z, 0.0f);
    }
    for (const Vertex& corner : model.objects[2].faces[1].corners) {
        ExpectNormal(corner.normal, 0, 0, 1);
    }
}

// A normal from the file that drawing cannot rescale is worked out as a missing one and counted; one
// whose square is still a float, however small or large, stays as given.
TEST(ComputeNormals, WorksOutNormalsThatCannotBeUsedAndCountsThem) {
    const float nan = std::nanf(""), inf = HUGE_VALF;
    const struct {
        Vec3 normal;
        bool kept;
    } cases[] = {
        {Vec3(nan, nan, nan), false}, {Vec3(0, nan, 1), false},   {Vec3(inf, 0, 0), false},
        {Vec3(0, -inf, 0), false},    {Vec3(1e38f, 0, 0), false}, {Vec3(1e-45f, 0, 0), false},
        {Vec3(0, 0, 1e-23f), false},  {Vec3(0, 0, 1e-22f), true}, {Vec3(1e19f, 0, 0), true},
        {Vec3(0, 0, -2), true},       {Vec3(0, 1e-3f, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.y << " " << c.normal.z);
        Model model;
        std::vector<Face> faces = {Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
        faces[0].corners[0].normal = c.normal;
        faces[0].corners[2].normal = c.normal;
        model.objects.push_back(ObjectOf(faces));
        std::size_t unusable = 99;
        ASSERT_TRUE(ComputeNormals(model, nullptr, &unusable));
        EXPECT_EQ(unusable, c.kept ? 0u : 2u);
        const Vertex* corners = model.objects[0].faces[0].corners;
        if (c.kept) {
            EXPECT_EQ(std::memcmp(&corners[0].normal, &c.normal, sizeof c.normal), 0);
        } else {
            ExpectNormal(corners[0].normal, 0, 0, 1);
            ExpectNormal(corners[2].normal, 0, 0, 1);
        }
        ExpectNormal(corners[1].normal, 0, 0, 1);
    }
}

// A fan of nearly flat triangles about one apex: up to 1,024 of them the apex's normal is their
// average, straight up; past that each keeps its own triangle's, tilted.
TEST(ComputeNormals, AveragesUpToTheBoundOfSharedTriangles) {
    for (int count : {1023, 1024, 1025}) {
        SCOPED_TRACE(count);
        std::vector<Face> fan;
        for (int i = 0; i < count; ++i) {
            const double a = 2 * M_PI * (i + 1) / count, b = 2 * M_PI * i / count;
            fan.push_back(Triangle({0, 0.2f, 0},
                                   {static_cast<float>(std::cos(a)), 0, static_cast<float>(std::sin(a))},
                                   {static_cast<float>(std::cos(b)), 0, static_cast<float>(std::sin(b))}));
        }
        Model model;
        model.objects.push_back(ObjectOf(fan));
        ASSERT_TRUE(ComputeNormals(model));
        const Vec3& apex = model.objects[0].faces[0].corners[0].normal;
        if (count <= 1024) {
            ExpectNormal(apex, 0, 1, 0, 1e-4);
        } else {
            EXPECT_LT(std::fabs(apex.y), 0.99f) << "its own triangle's normal, 11 degrees off";
        }
    }
}

TEST(ComputeNormals, StopsWhenAsked) {
    Model model;
    model.objects.push_back(ObjectOf(Cube()));
    std::atomic<bool> stop{true};
    EXPECT_FALSE(ComputeNormals(model, &stop));
    EXPECT_EQ(model.objects[0].faces[0].corners[0].normal.z, 0.0f);
}

} // namespace

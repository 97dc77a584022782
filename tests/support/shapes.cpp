// The shapes' OBJ text: positions numbered once each, so that faces share corners as exported files do.
#include "tests/support/shapes.h"

#include <cmath>
#include <cstdio>

namespace testshape {
namespace {

// Nine significant digits bring a float back exactly when the text is read again.
std::string Line(const char* format, double a, double b, double c) {
    char text[128];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

} // namespace

// Vertices are written first and the triangles then name them by 1-based index: the top pole is 1,
// the rings follow from 2, the bottom pole comes last.
std::string Sphere(float radius, float cx, float cy, float cz, int rings, int steps, SphereNormals normals) {
    std::string obj;
    // Positions: the top pole, the rings between, the bottom pole.
    std::string vn;
    const double sign = normals == SphereNormals::Inward ? -1.0 : 1.0;
    // Each call adds one position and one normal, so both lists share an index. The unit-sphere
    // point, before scaling and moving, is itself the outward normal.
    auto add = [&](double x, double y, double z) {
        obj += Line("v %.9g %.9g %.9g\n", cx + radius * x, cy + radius * y, cz + radius * z);
        vn += Line("vn %.9g %.9g %.9g\n", sign * x, sign * y, sign * z);
    };
    add(0, 1, 0);
    for (int ring = 1; ring < rings; ++ring) {
        const double theta = M_PI * ring / rings;
        for (int step = 0; step < steps; ++step) {
            const double phi = 2 * M_PI * step / steps;
            add(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        }
    }
    add(0, -1, 0);
    // The normals go in ahead of the first face, because the reader starts a new object at a line
    // beginning with v that follows a face.
    if (normals != SphereNormals::None) {
        obj += vn;
    }
    // For 16 rings of 24 steps this is 2 + 15 * 24 = 362.
    const int bottom = 2 + (rings - 1) * steps;
    // The modulo closes the seam: step 24 of 24 is step 0 again. A pole has one index whatever the
    // step.
    auto at = [&](int ring, int step) {
        return ring == 0 ? 1 : ring == rings ? bottom : 2 + (ring - 1) * steps + step % steps;
    };
    auto corner = [&](int index) {
        return normals == SphereNormals::None ? std::to_string(index)
                                              : std::to_string(index) + "//" + std::to_string(index);
    };
    // (a, b, c) and (a, c, d) turn counter-clockwise seen from outside: along a ring, then down.
    auto face = [&](int a, int b, int c) {
        obj += "f " + corner(a) + " " + corner(b) + " " + corner(c) + "\n";
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int step = 0; step < steps; ++step) {
            const int a = at(ring, step), b = at(ring, step + 1), c = at(ring + 1, step + 1),
                      d = at(ring + 1, step);
            // On the top ring a and b are both the pole, so this triangle would have no area; on
            // the last ring c and d coincide likewise.
            if (ring != 0) {
                face(a, b, c);
            }
            if (ring != rings - 1) {
                face(a, c, d);
            }
        }
    }
    return obj;
}

// The faces wind outward only while each first coordinate is below its second; swapping one pair
// turns the box inside out.
std::string Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    std::string obj;
    for (int i = 0; i < 8; ++i) {
        // Corner i becomes OBJ index i + 1: i = 5 sets bits 1 and 4, giving vertex 6 at (x1, y0,
        // z1).
        obj += Line("v %.9g %.9g %.9g\n", (i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0);
    }
    // Corners by bits: 1 is +x, 2 is +y, 4 is +z.
    obj += "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
    return obj;
}

ModelObject LumpyBall(float cx, float cy, float cz, int rings, int steps) {
    auto at = [&](int ring, int step) {
        const double theta = M_PI * ring / rings, phi = 2 * M_PI * step / steps;
        // The radius stays within 2.55 and 3.45. The sine vanishes at both poles, so every step
        // meets there at radius 3.
        const double r = 3.0 * (1.0 + 0.15 * std::sin(5 * theta) * std::cos(4 * phi));
        Vertex v;
        v.position[0] = static_cast<float>(cx + r * std::sin(theta) * std::cos(phi));
        v.position[1] = static_cast<float>(cy + r * std::cos(theta));
        v.position[2] = static_cast<float>(cz + r * std::sin(theta) * std::sin(phi));
        return v;
    };
    ModelObject object;
    for (int ring = 0; ring < rings; ++ring) {
        for (int step = 0; step < steps; ++step) {
            const Vertex a = at(ring, step), b = at(ring + 1, step), c = at(ring + 1, step + 1),
                         d = at(ring, step + 1);
            // Triangles carry their own vertex copies, and those without area at the poles are
            // kept, so the count is 2 * rings * steps. They run down first, then along the ring,
            // the reverse of Sphere's order.
            object.faces.push_back({{a, b, c}});
            object.faces.push_back({{a, c, d}});
        }
    }
    return object;
}

} // namespace testshape

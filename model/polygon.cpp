// Polygon splitting: the plane from the Newell normal, a convexity test, a crossing test, then ear
// clipping over a ring of the remaining corners. Done in double, on the corners' float positions. The
// triangles clipped sum, point by point, to how often the polygon winds around that point; all turning
// the polygon's way, they cover just its inside, holes joined by bridges left out.
#include "model/polygon.h"

#include <cmath>

namespace {

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Where c lies from the line a to b: positive to the left.
template <class P> double Turn(const P& a, const P& b, const P& c) {
    return Cross(b.u - a.u, b.v - a.v, c.u - a.u, c.v - a.v);
}

// Whether segments ab and cd cross at a point inside both. Touching does not count: the two edges of a
// bridge to a hole, walked there and back, touch along their length.
template <class P> bool Cross(const P& a, const P& b, const P& c, const P& d) {
    const double d1 = Turn(a, b, c);
    const double d2 = Turn(a, b, d);
    const double d3 = Turn(c, d, a);
    const double d4 = Turn(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

template <class P> bool Same(const P& a, const P& b) {
    return a.u == b.u && a.v == b.v;
}

void AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c, std::vector<Face>& triangles) {
    Face& face = triangles.emplace_back();
    face.corners[0] = a;
    face.corners[1] = b;
    face.corners[2] = c;
}

} // namespace

void PolygonSplitter::Split(const Vertex* corners, std::size_t count, std::vector<Face>& triangles) {
    const std::size_t before = triangles.size();
    if (count > 3 && count <= kMaxClipped && Project(corners, count) && !IsConvex() && IsSimple() &&
        Clip(corners, triangles)) {
        return;
    }
    triangles.resize(before);
    for (std::size_t k = 1; k + 1 < count; ++k) {
        AddTriangle(corners[0], corners[k], corners[k + 1], triangles);
    }
}

// False when the polygon has no plane: a zero or non-finite Newell normal.
bool PolygonSplitter::Project(const Vertex* corners, std::size_t count) {
    double normal[3] = {0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const float* a = corners[i].position;
        const float* b = corners[(i + 1) % count].position;
        normal[0] += (static_cast<double>(a[1]) - b[1]) * (static_cast<double>(a[2]) + b[2]);
        normal[1] += (static_cast<double>(a[2]) - b[2]) * (static_cast<double>(a[0]) + b[0]);
        normal[2] += (static_cast<double>(a[0]) - b[0]) * (static_cast<double>(a[1]) + b[1]);
    }
    const double size = std::fabs(normal[0]) + std::fabs(normal[1]) + std::fabs(normal[2]);
    if (!(size > 0) || !std::isfinite(size)) {
        return false;
    }
    // Drop the axis the normal leans on most; swap the other two where that would mirror the polygon,
    // so that it turns counter-clockwise in the plane.
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(normal[k]) > std::fabs(normal[axis])) {
            axis = k;
        }
    }
    int first = (axis + 1) % 3;
    int second = (axis + 2) % 3;
    if (normal[axis] < 0) {
        std::swap(first, second);
    }
    points.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        points[i] = {corners[i].position[first], corners[i].position[second]};
    }
    return true;
}

// A corner given twice in a row turns neither way, which would hide the turn there: where a corner
// turns neither way, repeats are passed over.
bool PolygonSplitter::IsConvex() const {
    const std::size_t count = points.size();
    bool straight = false;
    for (std::size_t i = 0; i < count; ++i) {
        const double turn = Turn(points[i], points[(i + 1) % count], points[(i + 2) % count]);
        if (!(turn >= 0)) {
            return false;
        }
        straight = straight || turn == 0;
    }
    if (!straight) {
        return true;
    }
    std::size_t first = 0;
    while (first + 1 < count && Same(points[first], points[count - 1])) {
        ++first;
    }
    std::size_t a = count - 1;
    std::size_t b = first;
    for (std::size_t step = 0; step < count; ++step) {
        std::size_t c = (b + 1) % count;
        while (c != b && Same(points[c], points[b])) {
            c = (c + 1) % count;
        }
        if (!(Turn(points[a], points[b], points[c]) >= 0)) {
            return false;
        }
        a = b;
        b = c;
    }
    return true;
}

// No two edges cross. Edges may touch, as a hole's bridge does; Clip finds out whether the polygon
// can be cut into triangles that turn its way.
bool PolygonSplitter::IsSimple() const {
    const std::size_t count = points.size();
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 2; j < count; ++j) {
            if (i == 0 && j == count - 1) {
                continue;
            }
            if (Cross(points[i], points[i + 1], points[j], points[(j + 1) % count])) {
                return false;
            }
        }
    }
    return true;
}

// An ear: a corner turning left whose triangle holds no other remaining corner, on its sides neither,
// but for corners at one of its own three points (a bridge's ends come twice). A corner on the line
// between its neighbours, or one with a neighbour at its own point, clips a triangle of no area.
bool PolygonSplitter::IsEar(std::size_t corner) const {
    const Point& a = points[previous[corner]];
    const Point& b = points[corner];
    const Point& c = points[next[corner]];
    const double turn = Turn(a, b, c);
    if (turn == 0) {
        return true;
    }
    if (!(turn > 0)) {
        return false;
    }
    for (std::size_t k = next[next[corner]]; k != previous[corner]; k = next[k]) {
        const Point& p = points[k];
        if (Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0 && !Same(p, a) && !Same(p, b) &&
            !Same(p, c)) {
            return false;
        }
    }
    return true;
}

bool PolygonSplitter::Clip(const Vertex* corners, std::vector<Face>& triangles) {
    const std::size_t count = points.size();
    previous.resize(count);
    next.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        previous[i] = (i + count - 1) % count;
        next[i] = (i + 1) % count;
    }
    std::size_t corner = 0;
    // Corners looked at since the last ear; a whole round without one means none is left.
    std::size_t looked = 0;
    for (std::size_t left = count; left > 3;) {
        if (IsEar(corner)) {
            AddTriangle(corners[previous[corner]], corners[corner], corners[next[corner]], triangles);
            next[previous[corner]] = next[corner];
            previous[next[corner]] = previous[corner];
            corner = next[corner];
            --left;
            looked = 0;
        } else if (++looked > left) {
            return false;
        } else {
            corner = next[corner];
        }
    }
    // Every triangle turning left, the polygon's own way, is what makes them cover it just once.
    if (!(Turn(points[previous[corner]], points[corner], points[next[corner]]) >= 0)) {
        return false;
    }
    AddTriangle(corners[previous[corner]], corners[corner], corners[next[corner]], triangles);
    return true;
}

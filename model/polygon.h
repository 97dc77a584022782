// Splits a face of more than three corners into triangles that cover it. Used by the model reading;
// it knows nothing of files or of drawing.
#pragma once

#include "model/model.h"

#include <cstddef>
#include <vector>

class PolygonSplitter {
  public:
    // Appends count - 2 triangles made of copies of the corners (count >= 3): a fan from the first corner
    // when the polygon is convex; otherwise ear clipping in the plane of its Newell normal, so that the
    // triangles cover exactly the polygon, a hole joined to the outline by an edge walked there and back
    // (a bridge) left out. A polygon that cannot be clipped (self-crossing, degenerate, or of more corners
    // than kMaxClipped) gets the fan.
    void Split(const Vertex* corners, std::size_t count, std::vector<Face>& triangles);

    // Ear clipping takes time that grows with the cube of the corners at worst.
    static constexpr std::size_t kMaxClipped = 256;

  private:
    struct Point {
        double u;
        double v;
    };

    bool Project(const Vertex* corners, std::size_t count);
    bool IsConvex() const;
    bool IsSimple() const;
    bool Clip(const Vertex* corners, std::vector<Face>& triangles);
    bool IsEar(std::size_t corner) const;

    // The corners in the polygon's plane, turning counter-clockwise; then the corners not yet clipped,
    // as a ring.
    std::vector<Point> points;
    std::vector<std::size_t> previous;
    std::vector<std::size_t> next;
};

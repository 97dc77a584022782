// The demo's scene issued as plain OpenGL calls from precomputed data, with no engine around them:
// the default map's 256 leaves worked out from the map's layout rather than taken from the world, and
// the model's triangles copied out once. The tests use its picture as the prediction for the running
// program, the benchmark as the bare baseline. It also projects map points to window pixels with the
// demo's matrices. No overlay: that is the text renderer's business.
#pragma once

#include "model/model.h"

#include <cstdint>
#include <vector>

namespace demo {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF,
                   kPurple = 0x800080, kYellow = 0xFFFF00;

struct Leaf {
    int x, z, width, height;
    float colour[4];
    uint32_t rgb; // the colour as the window shows it
};

// The leaves of the default 100 x 100 map in the world's drawing order (quadrants 0-3, depth first).
const std::vector<Leaf>& DefaultLeaves();

// A camera pan away from the start position (eye (50, 70, 70), target (50, 1, 50)).
struct Pan {
    float dx = 0.0f;
    float dz = 0.0f;
};

// A model's triangles and per-object transforms, copied out of a loaded Model.
struct BareModel {
    struct Object {
        float translation[3];
        float angle;
        float axis[3];
        float scale[3];
        std::vector<Vertex> corners; // three per triangle
    };
    std::vector<Object> objects;
    // When set, the copies are drawn in this colour instead of their leaf's (the ground keeps its own),
    // so that a picture shows which pixels they cover.
    const float* colour = nullptr;
    // Lit as --shade lights the copies: one light from the viewer, an ambient part, both sides lit,
    // lifted toward white; the ground unlit, at 60 % of its leaf's brightness. The corners' normals are
    // taken as they are.
    bool lit = false;
    // The bounding box of every corner; empty (min > max) without triangles.
    float min[3] = {1e30f, 1e30f, 1e30f};
    float max[3] = {-1e30f, -1e30f, -1e30f};

    static BareModel From(const Model& model);
    bool HasTriangles() const { return min[0] <= max[0]; }
};

// One frame's scene as the demo draws it: clear, identity, look-at for `pan`, the 45-degree turn, the
// two shifts, then per leaf push, shift, colour, the model's triangles, the ground quad and pop.
// Expects the demo's projection and the model-view matrix current.
void DrawScene(const std::vector<Leaf>& leaves, const BareModel& model, Pan pan);

// How many copies the demo counts when it draws a model handed over to it: those of the leaves whose
// box, with the model's transformed box on its corner, is not wholly outside the view with `pan`; all
// 256 for a model without triangles.
int VisibleCopies(const std::vector<Leaf>& leaves, const BareModel& model, Pan pan);

// Where the map point (x, y, z) (y up) shows in the 800 x 600 window with `pan`: `column` from the
// left and `row` from the top, both in pixels. False when the point is behind the eye.
bool Project(double x, double y, double z, Pan pan, double* column, double* row);

} // namespace demo

// The bounding box of what Render draws (the triangles' corners, turned when Z is up), then one
// transform for all objects.
#include "app/model_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Scales kept between these stay far from float's limits in the matrices they go into, whatever the
// camera adds; past them the positions take the power of two.
constexpr int kScaleExponentLimit = 100;

// In double, so that a box wider than float's range still has a finite width.
struct Box {
    double min[3] = {INFINITY, INFINITY, INFINITY};
    double max[3] = {-INFINITY, -INFINITY, -INFINITY};
    long long skipped = 0; // corners with a coordinate that is not finite
    long long corners = 0;

    bool Empty() const { return !(min[0] <= max[0]); }
};

// Where a corner goes when +Z is turned up: a turn of -90 degrees about x, (x, y, z) to (x, z, -y).
void Turned(const float* p, bool zUp, double* out) {
    out[0] = p[0];
    out[1] = zUp ? p[2] : p[1];
    out[2] = zUp ? -static_cast<double>(p[1]) : p[2];
}

Box BoundingBox(const Model& model, bool zUp) {
    Box box;
    for (const ModelObject& object : model.objects) {
        for (const Face& face : object.faces) {
            for (const Vertex& corner : face.corners) {
                ++box.corners;
                double p[3];
                Turned(corner.position, zUp, p);
                if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
                    ++box.skipped;
                    continue;
                }
                for (int k = 0; k < 3; ++k) {
                    box.min[k] = std::min(box.min[k], p[k]);
                    box.max[k] = std::max(box.max[k], p[k]);
                }
            }
        }
    }
    return box;
}

void ScalePositions(Model& model, int exponent) {
    for (ModelObject& object : model.objects) {
        for (Face& face : object.faces) {
            for (Vertex& corner : face.corners) {
                for (float& c : corner.position) {
                    c = std::ldexp(c, exponent);
                }
            }
        }
    }
}

} // namespace

void StandUp(Model& model) {
    for (ModelObject& object : model.objects) {
        model.SetRotation(&object, -90.0f, 1.0f, 0.0f, 0.0f);
    }
}

std::string PlaceModel(Model& model, bool fit, bool zUp) {
    for (ModelObject& object : model.objects) {
        model.ResetTransform(&object);
    }
    if (fit) {
        return FitToLeaf(model, zUp);
    }
    if (zUp) {
        StandUp(model);
    }
    return "";
}

// Each object's own box, its eight corners under its transform: exact for the turns of a quarter that
// Z up makes.
bool DrawnBox(const Model& model, float low[3], float high[3]) {
    bool any = false;
    for (const ModelObject& object : model.objects) {
        float own[2][3] = {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
        bool has = false;
        for (const Face& face : object.faces) {
            for (const Vertex& corner : face.corners) {
                const float* p = corner.position;
                if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
                    continue;
                }
                has = true;
                for (int k = 0; k < 3; ++k) {
                    own[0][k] = std::min(own[0][k], p[k]);
                    own[1][k] = std::max(own[1][k], p[k]);
                }
            }
        }
        for (int c = 0; has && c < 8; ++c) {
            const float in[3] = {own[c & 1][0], own[(c >> 1) & 1][1], own[(c >> 2) & 1][2]};
            float out[3];
            TransformPoint(object, in, out);
            for (int k = 0; k < 3; ++k) {
                low[k] = any ? std::min(low[k], out[k]) : out[k];
                high[k] = any ? std::max(high[k], out[k]) : out[k];
            }
            any = true;
        }
    }
    return any && std::isfinite(low[0]) && std::isfinite(low[1]) && std::isfinite(low[2]) &&
           std::isfinite(high[0]) && std::isfinite(high[1]) && std::isfinite(high[2]);
}

std::string FitToLeaf(Model& model, bool zUp, float size, float inset) {
    Box box = BoundingBox(model, zUp);
    if (box.corners == 0) {
        return "";
    }
    char note[160] = "";
    if (box.Empty()) {
        std::snprintf(note, sizeof(note), "not fitted: none of its %lld corners has finite coordinates",
                      box.corners);
        return note;
    }
    if (box.skipped > 0) {
        std::snprintf(note, sizeof(note),
                      "fitted without the %lld of %lld corners with a coordinate that is not finite",
                      box.skipped, box.corners);
    }
    const double width = std::max(box.max[0] - box.min[0], box.max[2] - box.min[2]);
    // A box with no footprint (a point, a vertical line) keeps its size and is only moved.
    double scale = width > 0.0 ? size / width : 1.0;
    int exponent = 0;
    std::frexp(scale, &exponent);
    if (std::abs(exponent) > kScaleExponentLimit) {
        ScalePositions(model, exponent);
        for (int k = 0; k < 3; ++k) {
            box.min[k] = std::ldexp(box.min[k], exponent);
        }
        scale = std::ldexp(scale, -exponent);
        if (note[0] == '\0') {
            std::snprintf(note, sizeof(note),
                          exponent > 0 ? "fitted from only %.3g units across: its positions were scaled up"
                                       : "fitted from %.3g units across: its positions were scaled down",
                          width);
        }
    }
    const float s = static_cast<float>(scale);
    const float shift[3] = {static_cast<float>(inset - scale * box.min[0]),
                            static_cast<float>(-scale * box.min[1]),
                            static_cast<float>(inset - scale * box.min[2])};
    for (ModelObject& object : model.objects) {
        model.SetScale(&object, s, s, s);
        if (zUp) {
            model.SetRotation(&object, -90.0f, 1.0f, 0.0f, 0.0f);
        }
        model.SetTranslation(&object, shift[0], shift[1], shift[2]);
    }
    return note;
}

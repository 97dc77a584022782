// The bounding box of what Render draws (the triangles' corners), then one transform for all objects.
#include "app/model_fit.h"

#include <algorithm>
#include <cmath>

namespace {

struct Box {
    float min[3] = {INFINITY, INFINITY, INFINITY};
    float max[3] = {-INFINITY, -INFINITY, -INFINITY};

    bool Empty() const { return !(min[0] <= max[0]); }
    void Add(const float* p) {
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
    }
};

Box BoundingBox(const Model& model) {
    Box box;
    for (const ModelObject& object : model.objects) {
        for (const Face& face : object.faces) {
            for (const Vertex& corner : face.corners) {
                box.Add(corner.position);
            }
        }
    }
    return box;
}

} // namespace

void FitToLeaf(Model& model, float size) {
    const Box box = BoundingBox(model);
    if (box.Empty()) {
        return;
    }
    // In double, so that a box wider than float's range still gives a finite scale.
    const double width =
        std::max(static_cast<double>(box.max[0]) - box.min[0], static_cast<double>(box.max[2]) - box.min[2]);
    // A box with no footprint (a point, a vertical line) keeps its size and is only moved.
    const float scale = width > 0.0 ? static_cast<float>(size / width) : 1.0f;
    const float shift[3] = {-scale * box.min[0], -scale * box.min[1], -scale * box.min[2]};
    if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(shift[0]) || !std::isfinite(shift[1]) ||
        !std::isfinite(shift[2])) {
        return;
    }
    for (ModelObject& object : model.objects) {
        model.SetScale(&object, scale, scale, scale);
        model.SetTranslation(&object, shift[0], shift[1], shift[2]);
    }
}

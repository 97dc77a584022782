// Culling against the view's six planes, each copy's level of detail by its size on screen, the nearest-first
// order and the drawing a part (or a level) at a time.
#include "world/leaf_walk.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace {

// clip = projection * modelview, both column-major as GL keeps them.
void Multiply(const float a[16], const float b[16], float out[16]) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            out[column * 4 + row] = sum;
        }
    }
}

// A box lies wholly outside when all eight corners are on the outer side of one clip plane.
bool Outside(const float clip[16], const float low[3], const float high[3]) {
    float w[8], c[8][3];
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {i & 1 ? high[0] : low[0], i & 2 ? high[1] : low[1], i & 4 ? high[2] : low[2]};
        for (int row = 0; row < 4; ++row) {
            const float v = clip[row] * p[0] + clip[4 + row] * p[1] + clip[8 + row] * p[2] + clip[12 + row];
            if (row == 3) {
                w[i] = v;
            } else {
                c[i][row] = v;
            }
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = -1; side <= 1; side += 2) {
            bool allOut = true;
            for (int i = 0; i < 8 && allOut; ++i) {
                allOut = side * c[i][axis] > w[i];
            }
            if (allOut) {
                return true;
            }
        }
    }
    return false;
}

void DrawBox(const float low[3], const float high[3]) {
    static const struct {
        float normal[3];
        int corners[4]; // bit 0: high x, bit 1: high y, bit 2: high z
    } sides[6] = {
        {{-1, 0, 0}, {0, 4, 6, 2}}, {{1, 0, 0}, {1, 3, 7, 5}},  {{0, -1, 0}, {0, 1, 5, 4}},
        {{0, 1, 0}, {2, 6, 7, 3}},  {{0, 0, -1}, {0, 2, 3, 1}}, {{0, 0, 1}, {4, 5, 7, 6}},
    };
    glBegin(GL_QUADS);
    for (const auto& side : sides) {
        glNormal3f(side.normal[0], side.normal[1], side.normal[2]);
        for (int corner : side.corners) {
            glVertex3f(corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                       corner & 4 ? high[2] : low[2]);
        }
    }
    glEnd();
}

// The view's matrices as GL holds them. A length e at depth d in front of the eye spans
// e * pixelsAtUnitDepth / d pixels of the viewport.
struct View {
    float modelview[16], clip[16];
    float pixelsAtUnitDepth;
};

View ReadView() {
    View view;
    float projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    Multiply(projection, view.modelview, view.clip);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    view.pixelsAtUnitDepth = std::fabs(projection[5]) * static_cast<float>(viewport[3]) * 0.5f;
    return view;
}

// Each level's error, as if endless for one not yet compiled; none without levels or a model box.
std::vector<float> LevelErrors(const ModelLevels* levels, bool hasBox) {
    std::vector<float> errors;
    for (size_t l = 0; levels && hasBox && l < levels->Count(); ++l) {
        errors.push_back(levels->Ready(l) ? levels->Error(l) : HUGE_VALF);
    }
    return errors;
}

// The leaf's ground quad together with the model's box (`modelLow` null for none) on its corner.
void LeafBox(const MapNode& node, const float* modelLow, const float* modelHigh, float low[3],
             float high[3]) {
    const float x = static_cast<float>(node.x), z = static_cast<float>(node.y);
    const float ground[2][3] = {
        {x, 0.0f, z}, {x + static_cast<float>(node.width), 0.0f, z + static_cast<float>(node.height)}};
    const float shift[3] = {x, 0.0f, z};
    for (int k = 0; k < 3; ++k) {
        low[k] = modelLow ? std::min(ground[0][k], modelLow[k] + shift[k]) : ground[0][k];
        high[k] = modelLow ? std::max(ground[1][k], modelHigh[k] + shift[k]) : ground[1][k];
    }
}

// From the eye to the box's centre.
float EyeDistance(const float modelview[16], const float low[3], const float high[3]) {
    float centre[3], eye[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = (low[k] + high[k]) * 0.5f;
    }
    for (int row = 0; row < 3; ++row) {
        eye[row] = modelview[row] * centre[0] + modelview[4 + row] * centre[1] +
                   modelview[8 + row] * centre[2] + modelview[12 + row];
    }
    return std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
}

// The least depth in front of the eye of the model's box moved to (x, 0, z).
float NearestDepth(const float modelview[16], const float low[3], const float high[3], float x, float z) {
    float nearest = HUGE_VALF;
    for (int c = 0; c < 8; ++c) {
        const float p[3] = {(c & 1 ? high[0] : low[0]) + x, c & 2 ? high[1] : low[1],
                            (c & 4 ? high[2] : low[2]) + z};
        const float depth =
            -(modelview[2] * p[0] + modelview[6] * p[1] + modelview[10] * p[2] + modelview[14]);
        nearest = std::min(nearest, depth);
    }
    return nearest;
}

// The coarsest level whose error stays within a pixel at the copy's nearest point; -1 for none.
int ChooseLevel(const std::vector<float>& errors, float pixelsAtUnitDepth, float nearest) {
    for (int l = static_cast<int>(errors.size()) - 1; l >= 0 && nearest > 0.0f; --l) {
        if (errors[static_cast<size_t>(l)] * pixelsAtUnitDepth <= LeafWalk::kPixelError * nearest) {
            return l;
        }
    }
    return -1;
}

} // namespace

void LeafWalk::Begin(const World& world, const CompiledModel& compiled, bool nearestFirst,
                     CopyLighting lighting_, const ModelLevels* modelLevels) {
    model = &compiled;
    lighting = lighting_;
    levels = modelLevels && modelLevels->Count() > 0 ? modelLevels : nullptr;
    next = 0;
    part = 0;
    full = 0;
    simplified = 0;
    boxed = 0;
    culled = 0;
    hasBox = compiled.Box(low, high);

    std::vector<const MapNode*> nodes;
    world.root.CollectLeaves(nodes);
    const View view = ReadView();
    const std::vector<float> errors = LevelErrors(levels, hasBox);
    leaves.clear();
    for (const MapNode* node : nodes) {
        float boxLow[3], boxHigh[3];
        LeafBox(*node, hasBox ? low : nullptr, high, boxLow, boxHigh);
        // A model without a usable box is never culled.
        const bool visible = !hasBox || !Outside(view.clip, boxLow, boxHigh);
        culled += visible ? 0 : 1;
        int level = -1;
        if (visible && !errors.empty()) {
            const float nearest = NearestDepth(view.modelview, low, high, static_cast<float>(node->x),
                                               static_cast<float>(node->y));
            level = ChooseLevel(errors, view.pixelsAtUnitDepth, nearest);
        }
        leaves.push_back({node, visible, EyeDistance(view.modelview, boxLow, boxHigh), level});
    }
    if (nearestFirst) {
        std::stable_sort(leaves.begin(), leaves.end(),
                         [](const Leaf& a, const Leaf& b) { return a.distance < b.distance; });
    }
}

int LeafWalk::Coarsest() const {
    for (size_t l = levels ? levels->Count() : 0; l > 0; --l) {
        if (levels->Ready(l - 1)) {
            return static_cast<int>(l - 1);
        }
    }
    return -1;
}

void LeafWalk::FinishLeaf(const Leaf& leaf, Drawn drawn) {
    if (leaf.visible) {
        ++(drawn == Drawn::Box ? boxed : drawn == Drawn::Simplified ? simplified : full);
    }
    leaf.node->BeginLeaf();
    {
        const CopyLighting::Copy lit(lighting);
        // The quad takes the normal and texture coordinate the copy leaves, drawn or not.
        model->RestoreCurrent();
        if (drawn == Drawn::Box && hasBox) {
            DrawBox(low, high);
            model->RestoreCurrent();
        }
    }
    leaf.node->EndLeaf(lighting);
}

bool LeafWalk::Step(Clock::time_point deadline, Fallback fallback) {
    const size_t partCount = model ? model->PartCount() : 0;
    const int coarsest = fallback == Fallback::Coarsest ? Coarsest() : -1;
    const bool boxes = fallback == Fallback::Boxes || (fallback == Fallback::Coarsest && coarsest < 0);
    while (next < leaves.size()) {
        const Leaf& leaf = leaves[next];
        if (!leaf.visible || partCount == 0 || boxes) {
            // A copy under way when the boxes begin has its box drawn over the parts it has.
            FinishLeaf(leaf, boxes && leaf.visible ? Drawn::Box : Drawn::Full);
            ++next;
            part = 0;
            continue;
        }
        const int level = std::max(leaf.level, coarsest);
        leaf.node->BeginLeaf();
        {
            const CopyLighting::Copy lit(lighting);
            if (level >= 0) {
                levels->Render(static_cast<size_t>(level));
            } else {
                model->RenderPart(part);
            }
        }
        glPopMatrix();
        if (level >= 0 || ++part == partCount) {
            FinishLeaf(leaf, level >= 0 ? Drawn::Simplified : Drawn::Full);
            ++next;
            part = 0;
        }
        if (Clock::now() >= deadline) {
            break;
        }
    }
    return Done();
}

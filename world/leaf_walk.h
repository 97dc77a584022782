// The per-leaf walk for a model the user handed over: each leaf's copy drawn from the compiled model a
// part at a time, so that a frame can stop between parts and go on after the window has had its turn.
// Copies whose leaf box, with the model's box on it, lies wholly outside the view are skipped; a copy
// can also stand as its box, when the frame has no time left for more. Given the model's levels of
// detail, each copy is drawn in the coarsest level whose error shows as at most about a pixel at its
// nearest point, and in the coarsest one of all once the frame's time is spent. Every leaf's ground quad
// is drawn, after its copy, in tree order unless the walk was asked for the nearest leaves first.
#pragma once

#include "engine/copy_lighting.h"
#include "model/compiled_model.h"
#include "model/model_levels.h"
#include "world/world.h"

#include <chrono>
#include <cstddef>
#include <vector>

class LeafWalk {
  public:
    using Clock = std::chrono::steady_clock;

    // The most a level's error may show as on screen, in pixels, for a copy drawn in it.
    static constexpr float kPixelError = 1.0f;

    // What the copies not yet drawn become: as they are, their coarsest level (a copy under way has it
    // drawn over the parts it has), or their boxes.
    enum class Fallback { None, Coarsest, Boxes };

    // Lays the walk out for the modelview and projection matrices and the viewport in effect; the
    // modelview must already hold the world's origin. Each copy is drawn under `lighting` (by default
    // none). Without `levels` (or with none compiled) every copy is drawn in full.
    void Begin(const World& world, const CompiledModel& model, bool nearestFirst,
               CopyLighting lighting = CopyLighting(), const ModelLevels* levels = nullptr);
    // Draws parts of copies, or whole copies in a level, until `deadline` passes (at least one part or
    // copy); with a fallback, every copy not yet begun, and the rest of one under way, is drawn as it
    // says, boxes all at once. True when the walk is done.
    bool Step(Clock::time_point deadline, Fallback fallback = Fallback::None);
    bool Done() const { return next >= leaves.size(); }

    // The copies drawn so far, in full, simplified or as boxes; and the leaves left out as outside the
    // view, whose copies are not counted.
    int Copies() const { return full + simplified + boxed; }
    int Full() const { return full; }
    int Simplified() const { return simplified; }
    int Boxes() const { return boxed; }
    int Culled() const { return culled; }
    // The level chosen for the `index`th leaf in drawing order; -1 for the full model (or a leaf left
    // out).
    int ChosenLevel(size_t index) const { return leaves[index].level; }
    bool Visible(size_t index) const { return leaves[index].visible; }
    size_t LeafCount() const { return leaves.size(); }

  private:
    struct Leaf {
        const MapNode* node;
        bool visible;
        float distance;
        int level;
    };
    enum class Drawn { Full, Simplified, Box };
    void FinishLeaf(const Leaf& leaf, Drawn drawn);
    int Coarsest() const;

    const CompiledModel* model = nullptr;
    const ModelLevels* levels = nullptr;
    CopyLighting lighting;
    std::vector<Leaf> leaves;
    size_t next = 0;
    size_t part = 0;
    int full = 0;
    int simplified = 0;
    int boxed = 0;
    int culled = 0;
    bool hasBox = false;
    float low[3] = {}, high[3] = {};
};

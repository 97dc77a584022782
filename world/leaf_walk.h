// The per-leaf walk for a model the user handed over: each leaf's copy drawn from the compiled model a
// part at a time, so that a frame can stop between parts and go on after the window has had its turn.
// Copies whose leaf box, with the model's box on it, lies wholly outside the view are skipped; a copy
// can also stand as its box, when the frame has no time left for more. Every leaf's ground quad is
// drawn, after its copy, in tree order unless the walk was asked for the nearest leaves first.
#pragma once

#include "engine/copy_lighting.h"
#include "model/compiled_model.h"
#include "world/world.h"

#include <chrono>
#include <cstddef>
#include <vector>

class LeafWalk {
  public:
    using Clock = std::chrono::steady_clock;

    // Lays the walk out for the modelview and projection matrices in effect, which must already hold
    // the world's origin. Each copy is drawn under `lighting` (by default none).
    void Begin(const World& world, const CompiledModel& model, bool nearestFirst,
               CopyLighting lighting = CopyLighting());
    // Draws parts of copies until `deadline` passes (at least one part). With `boxes`, every copy not yet
    // begun, and the rest of one under way, is drawn as its box instead, all at once. True when the
    // walk is done.
    bool Step(Clock::time_point deadline, bool boxes);
    bool Done() const { return next >= leaves.size(); }

    // The leaves walked so far, each counted as one copy whether drawn in full, as its box or left out
    // as outside the view, as the demo's counter has them; and those left out.
    int Copies() const { return copies; }
    int Culled() const { return culled; }

  private:
    struct Leaf {
        const MapNode* node;
        bool visible;
        float distance;
    };
    void FinishLeaf(const Leaf& leaf, bool box);

    const CompiledModel* model = nullptr;
    CopyLighting lighting;
    std::vector<Leaf> leaves;
    size_t next = 0;
    size_t part = 0;
    int copies = 0;
    int culled = 0;
    bool hasBox = false;
    float low[3] = {}, high[3] = {};
};

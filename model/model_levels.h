// Simplified copies of a model (levels of detail), for copies too small on screen to show the full
// one's detail: each level keeps about a tenth of the triangles of the one before, none fewer than a few
// hundred, made by a mesh simplifier with no GL call (on the loading thread) and then compiled into
// display lists a few at a time. A level is made per run of objects with one transform, drawn under
// that transform as it is at each draw.
#pragma once

#include "model/model.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SimplifiedLevel;

class ModelLevels {
  public:
    static constexpr size_t kMaxLevels = 3;
    static constexpr size_t kMinTriangles = 300;
    // Lists are compiled in pieces of this many triangles, as the full model's parts are.
    static constexpr size_t kListTriangles = 32768;

    ModelLevels() = default;
    ModelLevels(const ModelLevels&) = delete;
    ModelLevels& operator=(const ModelLevels&) = delete;
    // Only before compiling: GL names do not move.
    ModelLevels(ModelLevels&&) = default;
    ModelLevels& operator=(ModelLevels&&) = default;

    // The levels of `model`'s faces as they are now; no GL call, any thread. False, with no levels,
    // when `stop` became true part way.
    bool Build(const Model& model, const std::atomic<bool>* stop = nullptr);
    // The model the levels are drawn for, from here on: its transforms are read at each draw. Levels
    // made from other faces than it holds are dropped.
    void Attach(const Model& model);
    // Compiles lists until `deadline` passes (at least one); the coarsest level first. True once every
    // level is ready. Needs the GL context current.
    bool CompileStep(std::chrono::steady_clock::time_point deadline);
    // Deletes the lists (GL context current) and forgets every level.
    void Release();

    size_t Count() const { return levels.size(); }
    bool Ready(size_t level) const { return levels[level].ready; }
    size_t Triangles(size_t level) const { return levels[level].triangles; }
    // The farthest the level's surface may lie from the full model's, in the units the model is drawn
    // in, under its objects' transforms as they are now.
    float Error(size_t level) const;
    // Draws a compiled level: each run under its objects' transform (inside a push and pop).
    void Render(size_t level) const;

  private:
    struct Run {
        size_t object = 0;    // the first object of the run, whose transform it is drawn under
        size_t objectEnd = 0; // one past its last
        float error = 0.0f;   // in the objects' own units
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices; // three a triangle
        uint32_t firstList = 0;
        size_t lists = 0;
    };
    struct Level {
        std::vector<Run> runs;
        size_t triangles = 0;
        size_t compiledLists = 0, listCount = 0;
        bool ready = false;
    };
    // Where a run's faces came from, to tell whether the model attached is the same.
    struct Source {
        size_t object, objectEnd, faces;
        float first[3], last[3];
    };

    static Source DescribeRun(const std::vector<ModelObject>& objects, size_t begin, size_t end);
    // Fills `sources`, and `made` with each run's simplified forms (none for a run left whole).
    bool SimplifyRuns(const std::vector<ModelObject>& objects,
                      std::vector<std::vector<SimplifiedLevel>>& made, const std::atomic<bool>* stop);
    bool JoinLevels(const std::vector<ModelObject>& objects,
                    const std::vector<std::vector<SimplifiedLevel>>& made, const std::atomic<bool>* stop);
    static Run LevelRun(const std::vector<ModelObject>& objects, const Source& from,
                        const std::vector<SimplifiedLevel>& runLevels, size_t level);
    void CompileList(Run& run, size_t list) const;

    const Model* model = nullptr;
    std::vector<Level> levels;
    std::vector<Source> sources;
    // The next list to compile: the level (counted from the coarsest), its run and the run's list.
    size_t nextLevel = 0, nextRun = 0, nextList = 0;
};

// One run's simplified forms, from its corners (three a triangle, `count` in all): each level with its
// own vertices and indices and its error from the full mesh, in the corners' units. Leaves `levels`
// empty when nothing simplifies. False when `stop` became true.
struct SimplifiedLevel {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    float error = 0.0f;
};
bool SimplifyCorners(const Vertex* corners, size_t count, std::vector<SimplifiedLevel>& levels,
                     const std::atomic<bool>* stop);

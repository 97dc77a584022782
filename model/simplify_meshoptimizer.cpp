// A run's simplified forms made by meshoptimizer: its corners welded by position, then each level
// simplified from the one before, keeping the mesh's topology where the simplifier can reach about a
// tenth of the triangles that way and the mesh is not too large, and sloppily otherwise.
#include "model/model_levels.h"

#include <meshoptimizer.h>

#include <algorithm>

namespace {

// The most triangles simplified keeping the topology.
constexpr size_t kCarefulTriangles = 250000;

// A level's own vertices: those its indices use, in the order they are first used.
void Compact(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
             SimplifiedLevel& level) {
    std::vector<uint32_t> moved(vertices.size(), UINT32_MAX);
    level.indices.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        uint32_t& to = moved[indices[i]];
        if (to == UINT32_MAX) {
            to = static_cast<uint32_t>(level.vertices.size());
            level.vertices.push_back(vertices[indices[i]]);
        }
        level.indices[i] = to;
    }
}

} // namespace

bool SimplifyCorners(const Vertex* corners, size_t count, std::vector<SimplifiedLevel>& levels,
                     const std::atomic<bool>* stop) {
    levels.clear();
    // The simplifier's indices are 32 bits wide.
    if (count < 3 || count > UINT32_MAX) {
        return true;
    }
    std::vector<uint32_t> indices(count);
    const meshopt_Stream positions = {corners->position, sizeof corners->position, sizeof(Vertex)};
    const size_t unique =
        meshopt_generateVertexRemapMulti(indices.data(), nullptr, count, count, &positions, 1);
    std::vector<Vertex> vertices(unique);
    meshopt_remapVertexBuffer(vertices.data(), corners, count, sizeof(Vertex), indices.data());
    const float* at = vertices.data()->position;
    const float scale = meshopt_simplifyScale(at, unique, sizeof(Vertex));
    float error = 0.0f;
    std::vector<uint32_t> simplified(indices.size());
    for (size_t l = 0; l < ModelLevels::kMaxLevels; ++l) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            levels.clear();
            return false;
        }
        const size_t target = indices.size() / 3 / 10;
        if (target < ModelLevels::kMinTriangles) {
            break;
        }
        float relative = 0.0f;
        // Any error is allowed here: the walk picks a level by its error on screen. A large mesh is
        // first cut down sloppily, which takes a quarter of the time, as long as its load takes.
        const bool large = indices.size() / 3 > kCarefulTriangles;
        size_t made = large ? indices.size()
                            : meshopt_simplify(simplified.data(), indices.data(), indices.size(), at, unique,
                                               sizeof(Vertex), target * 3, 1.0f, 0, &relative);
        if (made / 3 > target * 2) {
            made = meshopt_simplifySloppy(simplified.data(), indices.data(), indices.size(), at, unique,
                                          sizeof(Vertex), target * 3, 1.0f, &relative);
        }
        if (made < ModelLevels::kMinTriangles * 3 || made * 2 > indices.size()) {
            break;
        }
        // Each level is simplified from the one before: their errors add up at most.
        error += relative * scale;
        indices.assign(simplified.begin(), simplified.begin() + static_cast<std::ptrdiff_t>(made));
        SimplifiedLevel level;
        Compact(vertices, indices, level);
        level.error = error;
        levels.push_back(std::move(level));
    }
    return true;
}

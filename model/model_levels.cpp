// Cutting a model into runs of one transform, putting each run's simplified forms together into levels,
// and compiling and drawing them.
#include "model/model_levels.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// A null pointer means the work cannot be stopped. The relaxed load orders no other memory, so the
// flag can say only that work should end.
bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// How much an object's transform stretches lengths at most: its scale's largest factor (a rotation
// keeps lengths); 1 when it has no scale.
float Stretch(const ModelObject& object) {
    const float* s = object.scale;
    // All zeros mean no scale call is made, so lengths stay as they are. Otherwise the sign is
    // dropped, as a mirror does not shorten anything: (1, 2, -4) gives 4.
    if (s[0] == 0.0f && s[1] == 0.0f && s[2] == 0.0f) {
        return 1.0f;
    }
    return std::max({std::fabs(s[0]), std::fabs(s[1]), std::fabs(s[2])});
}

// One past the last object from `begin` on that shares its transform.
size_t RunEnd(const std::vector<ModelObject>& objects, size_t begin) {
    // `begin` must be a valid index; the run then holds at least that object. Each candidate is
    // compared with the first one to the bit, so a +0 against a -0 starts a new run.
    size_t end = begin + 1;
    while (end < objects.size() && SameTransform(objects[end], objects[begin])) {
        ++end;
    }
    return end;
}

// Counts triangles over the half-open range [begin, end); objects without faces add nothing.
size_t CountFaces(const std::vector<ModelObject>& objects, size_t begin, size_t end) {
    size_t faces = 0;
    for (size_t o = begin; o < end; ++o) {
        faces += objects[o].faces.size();
    }
    return faces;
}

// The simplifier's sums go wrong on a corner at infinity or NaN.
bool AllFinite(const std::vector<ModelObject>& objects, size_t begin, size_t end) {
    // Once false it stays false, and the && then skips the remaining tests. Only positions are
    // checked, not normals or texture coordinates.
    bool finite = true;
    for (size_t o = begin; o < end; ++o) {
        for (const Face& face : objects[o].faces) {
            for (const Vertex& corner : face.corners) {
                finite = finite && std::isfinite(corner.position[0]) && std::isfinite(corner.position[1]) &&
                         std::isfinite(corner.position[2]);
            }
        }
    }
    return finite;
}

// The first corner of the first face and the last corner of the last face of objects that hold
// faces between them.
const float* FirstCorner(const std::vector<ModelObject>& objects, size_t begin) {
    // The loop has no bound of its own: some object from `begin` on must hold a face, which
    // callers make sure of by checking the run's face count first.
    while (objects[begin].faces.empty()) {
        ++begin;
    }
    return objects[begin].faces.front().corners[0].position;
}

// Walks backwards from `end` - 1 under the same condition, past trailing objects that have no
// faces.
const float* LastCorner(const std::vector<ModelObject>& objects, size_t end) {
    size_t last = end - 1;
    while (objects[last].faces.empty()) {
        --last;
    }
    return objects[last].faces.back().corners[2].position;
}

// `faces` must be the range's face count, as it sizes the reservation. Corners keep object and
// face order, three a triangle.
std::vector<Vertex> JoinCorners(const std::vector<ModelObject>& objects, size_t begin, size_t end,
                                size_t faces) {
    std::vector<Vertex> joined;
    joined.reserve(faces * 3);
    for (size_t o = begin; o < end; ++o) {
        for (const Face& face : objects[o].faces) {
            joined.insert(joined.end(), face.corners, face.corners + 3);
        }
    }
    return joined;
}

// A run of one object with faces is read where it lies: the corners of a face list are one after
// another. Only a run of several is copied together first.
bool SimplifyRun(const std::vector<ModelObject>& objects, size_t begin, size_t end, size_t faces,
                 std::vector<SimplifiedLevel>& runLevels, const std::atomic<bool>* stop) {
    // `only` ends as the last object with faces, which is the sole one when the count is 1. The
    // run must hold at least one face, or `faces.data()` below would have nothing to point to.
    size_t withFaces = 0, only = begin;
    for (size_t o = begin; o < end; ++o) {
        if (!objects[o].faces.empty()) {
            ++withFaces;
            only = o;
        }
    }
    if (withFaces > 1) {
        // The copy lives until SimplifyCorners returns, so that call can read from it throughout.
        const std::vector<Vertex> joined = JoinCorners(objects, begin, end, faces);
        return SimplifyCorners(joined.data(), faces * 3, runLevels, stop);
    }
    return SimplifyCorners(objects[only].faces.data()->corners, faces * 3, runLevels, stop);
}

} // namespace

bool ModelLevels::Build(const Model& source, const std::atomic<bool>* stop) {
    // The old state goes first, so a build that is stopped leaves no earlier levels behind. Lists
    // are not deleted here; that is left to Release, which needs the GL context.
    levels.clear();
    sources.clear();
    model = nullptr;
    std::vector<std::vector<SimplifiedLevel>> made;
    // The order matters: JoinLevels reads the `sources` and `made` that SimplifyRuns fills, and is
    // skipped when that was stopped. `model` stays null until Attach, and CompileStep compiles
    // nothing before then.
    return SimplifyRuns(source.objects, made, stop) && JoinLevels(source.objects, made, stop);
}

ModelLevels::Source ModelLevels::DescribeRun(const std::vector<ModelObject>& objects, size_t begin,
                                             size_t end) {
    Source run{begin, end, CountFaces(objects, begin, end), {}, {}};
    // A run without faces has no corner to record, and the two searches would run past its
    // objects; its first and last stay zero.
    if (run.faces > 0) {
        std::copy_n(FirstCorner(objects, begin), 3, run.first);
        std::copy_n(LastCorner(objects, end), 3, run.last);
    }
    return run;
}

bool ModelLevels::SimplifyRuns(const std::vector<ModelObject>& objects,
                               std::vector<std::vector<SimplifiedLevel>>& made,
                               const std::atomic<bool>* stop) {
    for (size_t i = 0; i < objects.size();) {
        const size_t end = RunEnd(objects, i);
        const Source run = DescribeRun(objects, i, end);
        // None when the run has too few triangles or its corners are not all finite.
        std::vector<SimplifiedLevel> runLevels;
        // The product is 3000 triangles, so a tenth of the smallest run taken is still
        // kMinTriangles. The cheap count comes first and spares small runs the finite check; a run
        // that fails either test goes on with no simplified forms.
        if (run.faces >= kMinTriangles * 10 && AllFinite(objects, i, end) &&
            !SimplifyRun(objects, i, end, run.faces, runLevels, stop)) {
            return false;
        }
        // One entry goes to each vector for every run, even an empty one, so that the same index
        // finds both in JoinLevels.
        sources.push_back(run);
        made.push_back(std::move(runLevels));
        i = end;
    }
    return true;
}

// Level l takes each run's level l, or its coarsest when it has fewer, or its faces as they are; a level
// that does not halve the one before it is not worth its lists.
bool ModelLevels::JoinLevels(const std::vector<ModelObject>& objects,
                             const std::vector<std::vector<SimplifiedLevel>>& made,
                             const std::atomic<bool>* stop) {
    // The run with the most forms decides how many levels are tried. If no run was simplified this
    // is 0 and the model gets no levels.
    size_t most = 0;
    for (const auto& runLevels : made) {
        most = std::max(most, runLevels.size());
    }
    size_t before = 0;
    for (const Source& from : sources) {
        before += from.faces;
    }
    // `before` starts as the full model's triangles and then follows the last level kept, so each
    // level is measured against the one it would replace.
    for (size_t l = 0; l < std::min(most, kMaxLevels); ++l) {
        if (Stopped(stop)) {
            levels.clear();
            return false;
        }
        Level level;
        for (size_t r = 0; r < sources.size(); ++r) {
            // Runs without faces get no entry, so a level's run index need not match the index in
            // `sources`; each Run carries its own object range instead.
            if (sources[r].faces > 0) {
                level.runs.push_back(LevelRun(objects, sources[r], made[r], l));
                level.triangles += level.runs.back().indices.size() / 3;
            }
        }
        // From 10000 triangles a level of 5000 is kept and one of 5001 is dropped. Dropping one
        // ends the loop, so coarser forms after it are not tried.
        if (level.triangles * 2 > before) {
            break;
        }
        before = level.triangles;
        levels.push_back(std::move(level));
    }
    return true;
}

ModelLevels::Run ModelLevels::LevelRun(const std::vector<ModelObject>& objects, const Source& from,
                                       const std::vector<SimplifiedLevel>& runLevels, size_t level) {
    Run run;
    run.object = from.object;
    run.objectEnd = from.objectEnd;
    if (!runLevels.empty()) {
        // The index is clamped to the coarsest form: a run with two forms gives form 1 at levels 1
        // and 2.
        const SimplifiedLevel& simplified = runLevels[std::min(level, runLevels.size() - 1)];
        run.vertices = simplified.vertices;
        run.indices = simplified.indices;
        run.error = simplified.error;
    } else {
        // The full faces stand in for a run that was not simplified, so the level still shows the
        // whole model. Indices simply count 0, 1, 2 and on, and the error stays 0.
        run.vertices = JoinCorners(objects, from.object, from.objectEnd, from.faces);
        run.indices.resize(run.vertices.size());
        std::iota(run.indices.begin(), run.indices.end(), 0u);
    }
    return run;
}

void ModelLevels::Attach(const Model& target) {
    model = &target;
    const std::vector<ModelObject>& objects = target.objects;
    bool same = true;
    for (const Source& run : sources) {
        size_t faces = 0;
        // The bound is tested before any object is read, and a false `same` stops the reads below,
        // so a model with fewer objects does not cause an access past its end.
        same = same && run.objectEnd <= objects.size();
        for (size_t o = run.object; same && o < run.objectEnd; ++o) {
            faces += objects[o].faces.size();
        }
        same = same && faces == run.faces;
        // Equal face counts alone do not tell two models apart, so the run's end corners are
        // compared to the bit as well. The check for faces guards the corner searches.
        if (same && faces > 0) {
            same = std::memcmp(FirstCorner(objects, run.object), run.first, sizeof run.first) == 0 &&
                   std::memcmp(LastCorner(objects, run.objectEnd), run.last, sizeof run.last) == 0;
        }
    }
    if (!same) {
        levels.clear();
        sources.clear();
    }
    // Compiling starts over from the first list of the coarsest level.
    nextLevel = nextRun = nextList = 0;
}

void ModelLevels::CompileList(Run& run, size_t list) const {
    // The piece's range in indices, three a triangle. For 70000 triangles, list 2 runs from 196608
    // to 210000, cut short of the full 98304 indices by the min.
    const size_t first = list * kListTriangles * 3;
    const size_t last = std::min(run.indices.size(), first + kListTriangles * 3);
    // GL_COMPILE records the calls without drawing them. Each list has its own begin and end, so a
    // triangle is not split between lists.
    glNewList(run.firstList + static_cast<GLuint>(list), GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (size_t i = first; i < last; ++i) {
        const Vertex& corner = run.vertices[run.indices[i]];
        glNormal3f(corner.normal.x, corner.normal.y, corner.normal.z);
        glTexCoord2f(corner.texCoord[0], corner.texCoord[1]);
        glVertex3f(corner.position[0], corner.position[1], corner.position[2]);
    }
    glEnd();
    glEndList();
}

bool ModelLevels::CompileStep(std::chrono::steady_clock::time_point deadline) {
    while (model && nextLevel < levels.size()) {
        // nextLevel counts from the back, where the coarsest level lies: with three levels, the
        // order is 2, 1, 0. The cheapest level is therefore ready first.
        Level& level = levels[levels.size() - 1 - nextLevel];
        // Reached once all runs of the level are compiled, which may be on the call after its last
        // list, when the deadline broke the loop.
        if (nextRun == level.runs.size()) {
            level.ready = true;
            ++nextLevel;
            nextRun = 0;
            continue;
        }
        Run& run = level.runs[nextRun];
        if (nextList == 0) {
            // Rounded up: 70000 triangles need 3 lists. glGenLists hands out consecutive names, so
            // the first name and the count are enough to find them all. This happens only at a
            // run's first list; later calls resume within the same range.
            run.lists = (run.indices.size() / 3 + kListTriangles - 1) / kListTriangles;
            run.firstList = run.lists == 0 ? 0 : glGenLists(static_cast<GLsizei>(run.lists));
            if (run.lists > 0 && run.firstList == 0) {
                // The driver has no names left: the copies go without levels.
                Release();
                return true;
            }
        }
        if (nextList < run.lists) {
            CompileList(run, nextList++);
        }
        // Also true at once for a run without triangles, which has 0 lists and is passed over.
        if (nextList == run.lists) {
            // The lists hold the triangles now.
            std::vector<Vertex>().swap(run.vertices);
            std::vector<uint32_t>().swap(run.indices);
            ++nextRun;
            nextList = 0;
        }
        // Checked after the work, not before, so a call makes progress even when the deadline has
        // already passed.
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    return !model || nextLevel == levels.size();
}

// Names are reserved for a whole run before its first list is compiled, so a run stopped half way
// is deleted by the same range. A zero firstList marks a run that has none.
void ModelLevels::Release() {
    for (Level& level : levels) {
        for (const Run& run : level.runs) {
            if (run.firstList != 0) {
                glDeleteLists(run.firstList, static_cast<GLsizei>(run.lists));
            }
        }
    }
    levels.clear();
    sources.clear();
    model = nullptr;
    nextLevel = nextRun = nextList = 0;
}

// The largest error over the level's runs, so a model must be attached. An error of 0.5 under a
// scale of (1, 2, 4) counts as 2. A result that is not finite becomes infinity, and the max keeps
// it there whatever runs follow.
float ModelLevels::Error(size_t index) const {
    float error = 0.0f;
    for (const Run& run : levels[index].runs) {
        const float stretched = run.error * Stretch(model->objects[run.object]);
        error = std::isfinite(stretched) ? std::max(error, stretched) : HUGE_VALF;
    }
    return error;
}

void ModelLevels::Render(size_t index) const {
    for (const Run& run : levels[index].runs) {
        // The first object speaks for the whole run, since its objects shared one transform when
        // the levels were built. The transform is read now, so moving that object moves the run
        // without recompiling.
        const ModelObject& object = model->objects[run.object];
        glPushMatrix();
        if (HasTransform(object)) {
            ApplyTransform(object);
        }
        for (size_t list = 0; list < run.lists; ++list) {
            glCallList(run.firstList + static_cast<GLuint>(list));
        }
        glPopMatrix();
    }
}

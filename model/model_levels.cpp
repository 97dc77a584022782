// Cutting a model into runs of one transform, putting each run's simplified forms together into levels,
// and compiling and drawing them.
#include "model/model_levels.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// How much an object's transform stretches lengths at most: its scale's largest factor (a rotation
// keeps lengths); 1 when it has no scale.
float Stretch(const ModelObject& object) {
    const float* s = object.scale;
    if (s[0] == 0.0f && s[1] == 0.0f && s[2] == 0.0f) {
        return 1.0f;
    }
    return std::max({std::fabs(s[0]), std::fabs(s[1]), std::fabs(s[2])});
}

} // namespace

bool ModelLevels::Build(const Model& source, const std::atomic<bool>* stop) {
    levels.clear();
    sources.clear();
    model = nullptr;
    if (!CanSimplify()) {
        return true;
    }
    const std::vector<ModelObject>& objects = source.objects;
    size_t total = 0;
    // Each run's levels, or none when it has too few triangles or its corners are not all finite.
    std::vector<std::vector<SimplifiedLevel>> made;
    for (size_t i = 0; i < objects.size();) {
        size_t end = i + 1;
        while (end < objects.size() && SameTransform(objects[end], objects[i])) {
            ++end;
        }
        Source run{i, end, 0, {}, {}};
        std::vector<Vertex> joined;
        bool finite = true;
        for (size_t o = i; o < end; ++o) {
            run.faces += objects[o].faces.size();
            for (const Face& face : objects[o].faces) {
                for (const Vertex& corner : face.corners) {
                    finite = finite && std::isfinite(corner.position[0]) &&
                             std::isfinite(corner.position[1]) && std::isfinite(corner.position[2]);
                }
            }
        }
        if (run.faces > 0) {
            size_t firstObject = i;
            while (objects[firstObject].faces.empty()) {
                ++firstObject;
            }
            size_t lastObject = end - 1;
            while (objects[lastObject].faces.empty()) {
                --lastObject;
            }
            std::copy_n(objects[firstObject].faces.front().corners[0].position, 3, run.first);
            std::copy_n(objects[lastObject].faces.back().corners[2].position, 3, run.last);
        }
        std::vector<SimplifiedLevel> runLevels;
        if (finite && run.faces >= kMinTriangles * 10) {
            // A run of one object with faces is read where it lies; the corners of a face list are
            // one after another.
            size_t withFaces = 0, only = i;
            for (size_t o = i; o < end; ++o) {
                if (!objects[o].faces.empty()) {
                    ++withFaces;
                    only = o;
                }
            }
            const Vertex* corners = objects[only].faces.data()->corners;
            if (withFaces > 1) {
                joined.reserve(run.faces * 3);
                for (size_t o = i; o < end; ++o) {
                    for (const Face& face : objects[o].faces) {
                        joined.insert(joined.end(), face.corners, face.corners + 3);
                    }
                }
                corners = joined.data();
            }
            if (!SimplifyCorners(corners, run.faces * 3, runLevels, stop)) {
                return false;
            }
        }
        total += run.faces;
        sources.push_back(run);
        made.push_back(std::move(runLevels));
        i = end;
    }

    // Level l takes each run's level l, or its coarsest when it has fewer, or its faces as they are;
    // a level that does not halve the one before it is not worth its lists.
    size_t most = 0;
    for (const auto& runLevels : made) {
        most = std::max(most, runLevels.size());
    }
    size_t before = total;
    for (size_t l = 0; l < std::min(most, kMaxLevels); ++l) {
        if (Stopped(stop)) {
            levels.clear();
            return false;
        }
        Level level;
        for (size_t r = 0; r < sources.size(); ++r) {
            const Source& from = sources[r];
            if (from.faces == 0) {
                continue;
            }
            Run run;
            run.object = from.object;
            run.objectEnd = from.objectEnd;
            if (!made[r].empty()) {
                const SimplifiedLevel& simplified = made[r][std::min(l, made[r].size() - 1)];
                run.vertices = simplified.vertices;
                run.indices = simplified.indices;
                run.error = simplified.error;
            } else {
                for (size_t o = from.object; o < from.objectEnd; ++o) {
                    for (const Face& face : objects[o].faces) {
                        run.vertices.insert(run.vertices.end(), face.corners, face.corners + 3);
                    }
                }
                run.indices.resize(run.vertices.size());
                std::iota(run.indices.begin(), run.indices.end(), 0u);
            }
            level.triangles += run.indices.size() / 3;
            level.runs.push_back(std::move(run));
        }
        if (level.triangles * 2 > before) {
            break;
        }
        before = level.triangles;
        levels.push_back(std::move(level));
    }
    return true;
}

void ModelLevels::Attach(const Model& target) {
    model = &target;
    const std::vector<ModelObject>& objects = target.objects;
    bool same = true;
    for (const Source& run : sources) {
        size_t faces = 0;
        same = same && run.objectEnd <= objects.size();
        for (size_t o = run.object; same && o < run.objectEnd; ++o) {
            faces += objects[o].faces.size();
        }
        same = same && faces == run.faces;
        if (same && faces > 0) {
            size_t first = run.object, last = run.objectEnd - 1;
            while (objects[first].faces.empty()) {
                ++first;
            }
            while (objects[last].faces.empty()) {
                --last;
            }
            same =
                std::memcmp(objects[first].faces.front().corners[0].position, run.first, sizeof run.first) ==
                    0 &&
                std::memcmp(objects[last].faces.back().corners[2].position, run.last, sizeof run.last) == 0;
        }
    }
    if (!same) {
        levels.clear();
        sources.clear();
    }
    nextLevel = nextRun = nextList = 0;
}

void ModelLevels::CompileList(Run& run, size_t list) const {
    const size_t first = list * kListTriangles * 3;
    const size_t last = std::min(run.indices.size(), first + kListTriangles * 3);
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
        Level& level = levels[levels.size() - 1 - nextLevel];
        if (nextRun == level.runs.size()) {
            level.ready = true;
            ++nextLevel;
            nextRun = 0;
            continue;
        }
        Run& run = level.runs[nextRun];
        if (nextList == 0) {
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
        if (nextList == run.lists) {
            // The lists hold the triangles now.
            std::vector<Vertex>().swap(run.vertices);
            std::vector<uint32_t>().swap(run.indices);
            ++nextRun;
            nextList = 0;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    return !model || nextLevel == levels.size();
}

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

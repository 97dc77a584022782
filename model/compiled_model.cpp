// Cutting a model into parts, compiling them a few at a time, and drawing them.
#include "model/compiled_model.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Vertex arrays point into the faces: the corners of a face list lie one after another.
static_assert(sizeof(Face) == 3 * sizeof(Vertex) && sizeof(Vertex) == 8 * sizeof(float));

namespace {

// The stride of a whole Vertex lets one interleaved array serve all three pointers. GL keeps only
// the addresses and reads through them at the draw call, so the vertices must stay where they are
// until then.
void SetPointers(const Vertex* vertices) {
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), vertices->position);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), vertices->texCoord);
    glNormalPointer(GL_FLOAT, sizeof(Vertex), &vertices->normal.x);
}

} // namespace

// Multiplies before dividing, so that models far below a million triangles don't round to nothing.
// Vertex arrays are charged for the joined triangles alone, because the other parts are drawn
// straight from the model's faces and need no copy.
uint64_t CompiledModel::NeededBytes(Kind kind, uint64_t triangles, uint64_t joinedTriangles) {
    switch (kind) {
    case DisplayLists:
        return triangles * kListBytesPerMillion / 1000000;
    case VertexArrays:
        return joinedTriangles * kArrayBytesPerMillion / 1000000;
    case Immediate:
        break;
    }
    return 0;
}

// Keeps a pointer to `source`, so the model must outlive this object's use of it and its faces
// must not move. Release comes first because the steps below add to segments, parts, box and
// flags. The parts must be cut before the box is taken and the kind chosen, since both go over
// them. The kind returned may be cheaper than the one wanted.
CompiledModel::Kind CompiledModel::Build(const Model& source, Kind wanted, size_t byteLimit) {
    Release();
    model = &source;
    for (const ModelObject& object : source.objects) {
        // One object with runs or colours puts the whole model on the styled path, as a part can
        // mix objects of both sorts.
        styled = styled || !object.runs.empty() || !object.colours.empty();
    }
    CutIntoParts();
    TakeBox();
    TakeLastCorner();
    ChooseKind(wanted, byteLimit);
    return kind;
}

// Hands `visit` the object and a half-open range of its faces for each segment, in drawing order.
template <class Visit> void CompiledModel::EachSegment(const Part& part, Visit visit) const {
    for (size_t s = part.firstSegment; s < part.firstSegment + part.segmentCount; ++s) {
        const Segment& segment = segments[s];
        visit(model->objects[segment.object], segment.first, segment.last);
    }
}

// Each run of objects with one transform, cut into parts of at most kPartTriangles.
void CompiledModel::CutIntoParts() {
    const std::vector<ModelObject>& objects = model->objects;
    // Only neighbours are joined: objects with equal transforms but a different one between them
    // stay in separate runs, which keeps the model's drawing order.
    for (size_t first = 0, end = 0; first < objects.size(); first = end) {
        end = first + 1;
        while (end < objects.size() && SameTransform(objects[end], objects[first])) {
            ++end;
        }
        CutRun(first, end);
    }
}

// Fills parts in object order, splitting an object where a part is full. Were the limit 100,
// objects of 60 and 70 faces without runs would give one part with the segments 0 to 60 and 0 to
// 40, then a second with 40 to 70.
void CompiledModel::CutRun(size_t firstObject, size_t endObject) {
    Part part;
    StartPart(part, firstObject);
    for (size_t o = firstObject; o < endObject; ++o) {
        const ModelObject& object = model->objects[o];
        const size_t count = object.faces.size();
        size_t run = 0;
        for (size_t first = 0; first < count;) {
            // At least 1 here, since a full part is closed as soon as it fills; otherwise `first`
            // would stand still and the loop would not end.
            size_t take = std::min(count - first, kPartTriangles - part.triangles);
            int material = -1;
            bool coloured = false;
            // A segment ends where its run does.
            while (run + 1 < object.runs.size() && object.runs[run + 1].first <= first) {
                // Passes every run that begins at or before `first`, so of several runs with the
                // same start the last one counts, and the next run's start lies beyond `first`.
                ++run;
            }
            if (run < object.runs.size() && object.runs[run].first <= first) {
                material = object.runs[run].material;
                coloured = object.runs[run].coloured && !object.colours.empty();
                if (run + 1 < object.runs.size()) {
                    take = std::min(take, object.runs[run + 1].first - first);
                }
            }
            segments.push_back({o, first, first + take, material, coloured});
            ++part.segmentCount;
            part.triangles += take;
            first += take;
            if (part.triangles == kPartTriangles) {
                ClosePart(part, firstObject);
            }
        }
    }
    ClosePart(part, firstObject);
}

void CompiledModel::StartPart(Part& part, size_t transformObject) const {
    part = Part();
    part.transformObject = transformObject;
    // A part's segments are one unbroken stretch of the shared list, so a part may be started only
    // after those of the part before it have been pushed.
    part.firstSegment = segments.size();
}

// Keeps `part` unless it is empty and starts the next one under the same transform.
void CompiledModel::ClosePart(Part& part, size_t transformObject) {
    // A part is empty here when the last face exactly filled the one before, or when the run's
    // objects have no faces.
    if (part.triangles > 0) {
        parts.push_back(std::move(part));
    }
    StartPart(part, transformObject);
}

// The box of each part's corners, under the part's transform.
void CompiledModel::TakeBox() {
    bool finite = true;
    for (const Part& part : parts) {
        // Starting from the infinities, the first ordinary coordinate replaces both bounds. A NaN
        // fails both comparisons and leaves the bounds as they were.
        float low[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, high[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
        EachSegment(part, [&](const ModelObject& object, size_t first, size_t last) {
            for (size_t f = first; f < last; ++f) {
                for (const Vertex& corner : object.faces[f].corners) {
                    for (int k = 0; k < 3; ++k) {
                        low[k] = std::min(low[k], corner.position[k]);
                        high[k] = std::max(high[k], corner.position[k]);
                    }
                }
            }
        });
        // The call stands to the left of `&&` so that it runs for each part, even after an earlier
        // one was found not finite.
        finite = AddTransformedBox(model->objects[part.transformObject], low, high) && finite;
    }
    // One corner that isn't finite withdraws the whole model's box, and Box then returns false.
    boxed = boxed && finite;
}

// Widens the model's box by the eight corners of `low` … `high` under `object`'s transform; false when
// one of them is not finite.
bool CompiledModel::AddTransformedBox(const ModelObject& object, const float low[3], const float high[3]) {
    bool finite = true;
    for (int c = 0; c < 8; ++c) {
        // The three bits of `c` pick low or high on each axis: c = 5 is high x, low y, high z. All
        // eight are needed because a rotation can bring any of them to the outside; the result
        // encloses the part but may be larger than its tightest box.
        const float in[3] = {c & 1 ? high[0] : low[0], c & 2 ? high[1] : low[1], c & 4 ? high[2] : low[2]};
        float out[3];
        TransformPoint(object, in, out);
        for (int k = 0; k < 3; ++k) {
            finite = finite && std::isfinite(out[k]);
            // The first corner is stored as it is, because Release clears only the flag and leaves
            // old numbers in the bounds.
            boxLow[k] = boxed ? std::min(boxLow[k], out[k]) : out[k];
            boxHigh[k] = boxed ? std::max(boxHigh[k], out[k]) : out[k];
        }
        boxed = true;
    }
    return finite;
}

// The corner Model::Render ends on: the last face's of the last object that has one.
void CompiledModel::TakeLastCorner() {
    const std::vector<ModelObject>& objects = model->objects;
    for (auto object = objects.rbegin(); object != objects.rend() && !hasLast; ++object) {
        if (!object->faces.empty()) {
            // Held by value for RestoreCurrent, which sets its normal and texture coordinates
            // after each Render.
            last = object->faces.back().corners[2];
            hasLast = true;
        }
    }
}

// `wanted`, unless the model would take more than `byteLimit` in it: display lists give way to vertex
// arrays, which point into the faces of a part of one object, and those to immediate mode. An immediate
// model is ready at once.
void CompiledModel::ChooseKind(Kind wanted, size_t byteLimit) {
    uint64_t triangles = 0, joinedTriangles = 0;
    for (const Part& part : parts) {
        triangles += part.triangles;
        joinedTriangles += part.Joined() ? part.triangles : 0;
    }
    auto needed = [&](Kind form) {
        // Clamped before the cast: where size_t has 32 bits, a larger need would wrap round to a
        // small number and seem to fit the limit.
        return static_cast<size_t>(
            std::min<uint64_t>(NeededBytes(form, triangles, joinedTriangles), SIZE_MAX));
    };
    kind = wanted;
    bytes = needed(kind);
    // A need equal to the limit still fits. The choice only steps downward, so wanted vertex
    // arrays never turn into display lists, even when those would be smaller.
    if (kind == DisplayLists && bytes > byteLimit) {
        kind = VertexArrays;
        bytes = needed(kind);
    }
    if (kind == Immediate || bytes > byteLimit) {
        kind = Immediate;
        bytes = 0;
    }
    if (kind == Immediate) {
        // With every part counted as compiled, the first CompileStep has nothing to do and returns
        // true.
        compiled = parts.size();
        for (Part& part : parts) {
            part.ready = true;
        }
    }
}

// Compiles at least one part a call, even when the deadline has already passed, so repeated calls
// always come to an end; true once all parts are done. Rendering may go on between calls, as
// RenderPart draws a part that isn't ready directly from its faces. Needs the GL context current.
bool CompiledModel::CompileStep(std::chrono::steady_clock::time_point deadline) {
    if (compiled < parts.size() && kind == DisplayLists && parts[compiled].list == 0) {
        // One block of names for the whole model; 0 when the driver has none, then the parts draw as
        // they are.
        const GLuint first = glGenLists(static_cast<GLsizei>(parts.size()));
        for (size_t i = 0; i < parts.size(); ++i) {
            // Consecutive names, e.g. 7, 8 and 9 for three parts when `first` is 7; Release relies
            // on this to delete them all from the first part's name.
            parts[i].list = first == 0 ? 0 : first + static_cast<GLuint>(i);
        }
        if (first == 0) {
            // The loop below then only marks the parts ready, and Release finds no lists to
            // delete.
            kind = Immediate;
            bytes = 0;
        }
    }
    while (compiled < parts.size()) {
        Part& part = parts[compiled];
        if (kind == DisplayLists) {
            if (styled) {
                CompileStyledList(part);
            } else {
                CompileList(part);
            }
        } else if (kind == VertexArrays && part.Joined() && !styled) {
            // A styled model needs no copy: RenderStyled draws each segment separately, from its
            // own object's faces.
            CopyJoined(part);
        }
        part.ready = true;
        ++compiled;
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    return compiled == parts.size();
}

void CompiledModel::CompileList(const Part& part) const {
    glNewList(part.list, GL_COMPILE);
    // One pair serves all segments, since nothing but vertices changes between them in a model
    // without styles. The normal and texture coordinates go before each position because glVertex
    // takes the values current at that moment.
    glBegin(GL_TRIANGLES);
    EachSegment(part, [](const ModelObject& object, size_t first, size_t last) {
        for (size_t f = first; f < last; ++f) {
            for (const Vertex& corner : object.faces[f].corners) {
                glNormal3f(corner.normal.x, corner.normal.y, corner.normal.z);
                glTexCoord2f(corner.texCoord[0], corner.texCoord[1]);
                glVertex3f(corner.position[0], corner.position[1], corner.position[2]);
            }
        }
    });
    glEnd();
    glEndList();
}

// A joined part's corners, one after another for its arrays.
void CompiledModel::CopyJoined(Part& part) const {
    part.copied.reserve(part.triangles * 3);
    EachSegment(part, [&part](const ModelObject& object, size_t first, size_t last) {
        const Face* faces = object.faces.data();
        for (size_t f = first; f < last; ++f) {
            part.copied.insert(part.copied.end(), faces[f].corners, faces[f].corners + 3);
        }
    });
}

// Belongs after Build, whose Release drops the textures, and before the first CompileStep of a
// styled model: a styled list consults `textures` only while it is being compiled, not when it is
// called.
void CompiledModel::MakeTextures(std::vector<MaterialImage>& images) {
    textures.Upload(images);
}

void CompiledModel::Release() {
    // Must run before `kind` and `parts` are reset, since they tell whether there are lists and
    // which names they have. Needs the GL context in which the lists were made.
    if (kind == DisplayLists && !parts.empty() && parts[0].list != 0) {
        glDeleteLists(parts[0].list, static_cast<GLsizei>(parts.size()));
    }
    textures.Release();
    styled = false;
    model = nullptr;
    kind = Immediate;
    segments.clear();
    parts.clear();
    compiled = 0;
    bytes = 0;
    hasLast = false;
    boxed = false;
}

void CompiledModel::RenderFacesOf(const Part& part) const {
    EachSegment(
        part, [](const ModelObject& object, size_t first, size_t last) { RenderFaces(object, first, last); });
}

// Draws one part by the best means it has so far, with its transform confined between push and pop
// so that the next part starts from the caller's matrix.
void CompiledModel::RenderPart(size_t index) const {
    const Part& part = parts[index];
    const ModelObject& object = model->objects[part.transformObject];
    glPushMatrix();
    if (HasTransform(object)) {
        ApplyTransform(object);
    }
    // A finished styled list already holds its runs' state and is called like a plain one further
    // down. Arrays are used only once the part is ready; until then its segments go out face by
    // face.
    if (styled && (!part.ready || kind != DisplayLists)) {
        RenderStyled(part, part.ready && kind == VertexArrays);
    } else if (!part.ready || kind == Immediate) {
        RenderFacesOf(part);
    } else if (kind == DisplayLists) {
        glCallList(part.list);
    } else {
        // A part within one object needs no copy, as its faces already lie in a row: if its
        // segment starts at face 40, the array starts at that object's corner 120.
        const Vertex* vertices = part.Joined() ? part.copied.data()
                                               : model->objects[segments[part.firstSegment].object]
                                                     .faces.data()[segments[part.firstSegment].first]
                                                     .corners;
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        SetPointers(vertices);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(part.triangles * 3));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glPopMatrix();
}

const Material* CompiledModel::MaterialOf(const Segment& segment) const {
    // The index is tested for sign before the cast, which would turn -1 into a huge number. Null
    // stands for no material and is passed on as such to LookOf, BeginRun and EndRun.
    return segment.material >= 0 && static_cast<size_t>(segment.material) < model->materials.size()
               ? &model->materials[static_cast<size_t>(segment.material)]
               : nullptr;
}

RunLook CompiledModel::LookOf(const Segment& segment) const {
    // The leading `::` is needed because the member of the same name hides the free function.
    return ::LookOf(MaterialOf(segment), segment.coloured);
}

// One begin/end pair a segment, between its run's state and the state put back.
void CompiledModel::CompileStyledList(const Part& part) const {
    glNewList(part.list, GL_COMPILE);
    for (size_t s = part.firstSegment; s < part.firstSegment + part.segmentCount; ++s) {
        const Segment& segment = segments[s];
        const ModelObject& object = model->objects[segment.object];
        const RunLook look = LookOf(segment);
        BeginRun(look, MaterialOf(segment), textures);
        const std::uint32_t* colours = look == RunLook::VertexColours ? object.colours.data() : nullptr;
        // Opened anew for each segment because GL rejects most state changes between glBegin and
        // glEnd, so BeginRun and EndRun have to stay outside.
        glBegin(GL_TRIANGLES);
        for (size_t f = segment.first; f < segment.last; ++f) {
            for (int k = 0; k < 3; ++k) {
                const Vertex& corner = object.faces[f].corners[k];
                if (colours != nullptr) {
                    // Colours lie three to a face: corner 1 of face 2 has index 7. The four bytes
                    // are read in memory order as red, green, blue and alpha.
                    glColor4ubv(reinterpret_cast<const GLubyte*>(&colours[f * 3 + static_cast<size_t>(k)]));
                }
                glNormal3f(corner.normal.x, corner.normal.y, corner.normal.z);
                glTexCoord2f(corner.texCoord[0], corner.texCoord[1]);
                glVertex3f(corner.position[0], corner.position[1], corner.position[2]);
            }
        }
        glEnd();
        EndRun(look, MaterialOf(segment));
    }
    glEndList();
}

// Each segment in its run's state: from the object's faces in immediate mode, or from arrays that
// point into them (and into its colours).
void CompiledModel::RenderStyled(const Part& part, bool arrays) const {
    for (size_t s = part.firstSegment; s < part.firstSegment + part.segmentCount; ++s) {
        const Segment& segment = segments[s];
        const ModelObject& object = model->objects[segment.object];
        const RunLook look = LookOf(segment);
        BeginRun(look, MaterialOf(segment), textures);
        const std::uint32_t* colours = look == RunLook::VertexColours ? object.colours.data() : nullptr;
        if (!arrays) {
            RenderColouredFaces(object.faces.data(), colours, segment.first, segment.last);
        } else {
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            SetPointers(object.faces[segment.first].corners);
            if (colours != nullptr) {
                glEnableClientState(GL_COLOR_ARRAY);
                // Must start at the same corner as the vertex pointers above, which begin at the
                // segment's first face; for face 40 that is colour 120. The stride of 0 means the
                // colours are tightly packed.
                glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours + segment.first * 3);
            }
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>((segment.last - segment.first) * 3));
            if (colours != nullptr) {
                // Left enabled, the colour array would be read by the next segment's draw even if
                // that one has no vertex colours.
                glDisableClientState(GL_COLOR_ARRAY);
            }
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        }
        EndRun(look, MaterialOf(segment));
    }
}

void CompiledModel::Render() const {
    for (size_t i = 0; i < parts.size(); ++i) {
        RenderPart(i);
    }
    // Drawing from arrays leaves the current normal and texture coordinates undefined, so they are
    // set explicitly, giving later drawing the same values whichever kind was used.
    RestoreCurrent();
}

void CompiledModel::RestoreCurrent() const {
    if (hasLast) {
        glNormal3f(last.normal.x, last.normal.y, last.normal.z);
        glTexCoord2f(last.texCoord[0], last.texCoord[1]);
    }
}

// Leaves `low` and `high` untouched when it returns false, which happens when the model has no
// faces or a corner of its box was not finite.
bool CompiledModel::Box(float low[3], float high[3]) const {
    if (!boxed) {
        return false;
    }
    std::copy(boxLow, boxLow + 3, low);
    std::copy(boxHigh, boxHigh + 3, high);
    return true;
}

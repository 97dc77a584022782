// A model made ready once for drawing many copies: its triangles cut into parts of a bounded size, each
// part drawn from a display list or from vertex arrays, under the transform of its objects. Objects in
// a row with the same transform share parts. A part not (yet) compiled is drawn from the model's faces
// in immediate mode, as Model::Render draws them, so a model still being compiled, or one too large for
// the memory bound even in vertex arrays, draws as before. Lighting and colour are the caller's; every vertex
// carries its normal and texture coordinate.
#pragma once

#include "model/material_drawing.h"
#include "model/model.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

class CompiledModel {
  public:
    enum Kind { Immediate, DisplayLists, VertexArrays };

    // A part is compiled in one go: its size bounds the time one compile step or one part's drawing takes.
    static constexpr size_t kPartTriangles = 32768;
    // The most a model's compiled form may take, and the most one million triangles take in each form.
    // A display list keeps each distinct corner and an index for every one: measured, 126 MB a million
    // for triangles that share no corner with zero normals, and each normal of its own adds 36 bytes a
    // triangle. Vertex arrays copy the corners of joined parts, those that join several objects (96 bytes
    // a triangle), and point into the faces of the others.
    static constexpr size_t kByteLimit = size_t{320} << 20;
    static constexpr size_t kListBytesPerMillion = size_t{168} << 20;
    static constexpr size_t kArrayBytesPerMillion = size_t{96} << 20;

    // The bytes `kind` takes for a model of `triangles`, `joinedTriangles` of them in joined parts.
    static uint64_t NeededBytes(Kind kind, uint64_t triangles, uint64_t joinedTriangles);

    CompiledModel() = default;
    CompiledModel(const CompiledModel&) = delete;
    CompiledModel& operator=(const CompiledModel&) = delete;

    // Cuts `model` into parts and decides the form: `kind`, unless the model would take more than
    // `byteLimit` in it; then display lists give way to vertex arrays, and those to Immediate. Makes no GL
    // call; CompileStep does the compiling. The model's faces must stay as they are until the next Build or
    // Release, or until every part is compiled into display lists, which read them no more; its transforms
    // are read at each draw.
    Kind Build(const Model& model, Kind kind, size_t byteLimit = kByteLimit);
    // Compiles parts until `deadline` passes (at least one); true once every part is ready. Needs the
    // GL context current.
    bool CompileStep(std::chrono::steady_clock::time_point deadline);
    // Makes the texture objects of the model's images (GL context current), after Build and before the
    // parts are compiled or drawn; the images' pixels are freed.
    void MakeTextures(std::vector<MaterialImage>& images);
    // Deletes the display lists and texture objects (GL context current) and forgets the model.
    void Release();

    Kind GetKind() const { return kind; }
    size_t PartCount() const { return parts.size(); }
    size_t Bytes() const { return bytes; }
    // Draws one part: its objects' transform (inside a push and pop) and its triangles.
    void RenderPart(size_t part) const;
    // Draws every part, then sets the current normal and texture coordinate that Model::Render leaves.
    void Render() const;
    // The current normal and texture coordinate that Model::Render leaves behind (its last corner's);
    // for a copy drawn from arrays, or not drawn at all, so that what follows sees the same state.
    void RestoreCurrent() const;

    // The box around every corner under its object's transform as it was at Build; false when the
    // model has no triangles or the box is not finite (then it cannot be culled).
    bool Box(float low[3], float high[3]) const;

  private:
    // Faces first … last - 1 of an object; in a model with materials, within one of its runs, drawn in
    // `material` (-1: none) with the object's vertex colours when `coloured`.
    struct Segment {
        size_t object, first, last;
        int material = -1;
        bool coloured = false;
    };
    struct Part {
        size_t firstSegment = 0, segmentCount = 0;
        size_t transformObject = 0;
        size_t triangles = 0;
        uint32_t list = 0;
        bool ready = false;
        std::vector<Vertex> copied; // a joined part's vertex arrays

        // A part joins several objects when it has more than one segment: an object's segments within
        // one part lie in a row and make one.
        bool Joined() const { return segmentCount > 1; }
    };
    void CutIntoParts();
    void CutRun(size_t firstObject, size_t endObject);
    void StartPart(Part& part, size_t transformObject) const;
    void ClosePart(Part& part, size_t transformObject);
    void TakeBox();
    bool AddTransformedBox(const ModelObject& object, const float low[3], const float high[3]);
    void TakeLastCorner();
    void ChooseKind(Kind wanted, size_t byteLimit);
    // Calls visit(object, first, last) for each segment of `part`: faces first … last - 1 of object.
    template <class Visit> void EachSegment(const Part& part, Visit visit) const;
    void CompileList(const Part& part) const;
    void CopyJoined(Part& part) const;
    void RenderFacesOf(const Part& part) const;
    // A model with materials: each segment in its run's state.
    void CompileStyledList(const Part& part) const;
    void RenderStyled(const Part& part, bool arrays) const;
    // The segment's material, or none.
    const Material* MaterialOf(const Segment& segment) const;
    RunLook LookOf(const Segment& segment) const;

    const Model* model = nullptr;
    Kind kind = Immediate;
    // Some object has runs or vertex colours: segments follow the runs and carry their state.
    bool styled = false;
    MaterialTextures textures;
    std::vector<Segment> segments;
    std::vector<Part> parts;
    size_t compiled = 0;
    size_t bytes = 0;
    bool hasLast = false;
    Vertex last;
    bool boxed = false;
    float boxLow[3] = {0.0f, 0.0f, 0.0f}, boxHigh[3] = {0.0f, 0.0f, 0.0f};
};

// Model records (vertices, triangles, named objects) and their immediate-mode drawing.
// Loading lives in ObjModel; this base holds the objects and the last load's counters.
#pragma once

#include "engine/vec3.h"
#include "model/material.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct Vertex {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float texCoord[2] = {0.0f, 0.0f};
    Vec3 normal;
};

struct Face {
    Vertex corners[3];
};

// A vertex colour held as its bytes R, G, B, A lie in memory, as glColorPointer and glColor4ubv take
// them; 0 for a corner without one.
inline std::uint32_t PackColour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint8_t bytes[4] = {r, g, b, a};
    std::uint32_t packed;
    std::memcpy(&packed, bytes, sizeof packed);
    return packed;
}

// An object's faces from `first` up to the next run's first (or the end) in one material: an index into
// the model's materials, -1 for none; `coloured` when their corners carry vertex colours.
struct MaterialRun {
    size_t first;
    int material;
    bool coloured = false;
};

// What Render reads of an object, its faces and ten transform floats, comes first and together; the
// name, needed only for lookups, last; then what a load with materials adds (empty otherwise): the
// runs, and each corner's vertex colour (PackColour, three a face) when some corner has one.
struct ModelObject {
    std::vector<Face> faces;
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float rotationAngle = 0.0f;
    float rotationAxis[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {0.0f, 0.0f, 0.0f};
    char name[21] = {};
    std::vector<MaterialRun> runs;
    std::vector<std::uint32_t> colours;
};

// The transform calls Model::Render makes for an object: translate, rotate and scale, each only when its
// group of values is non-zero. HasTransform tells whether any of the ten is.
bool HasTransform(const ModelObject& object);
void ApplyTransform(const ModelObject& object);
// The two objects' transforms are the same to the bit, so that one matrix serves both.
bool SameTransform(const ModelObject& a, const ModelObject& b);
// A point under the object's transform as ApplyTransform builds it.
void TransformPoint(const ModelObject& object, const float in[3], float out[3]);
// Faces [first, last) of an object as Model::Render draws them: one begin/end pair a triangle, each corner
// its normal, texture coordinate and position. No matrix call.
void RenderFaces(const ModelObject& object, size_t first, size_t last);

class Model {
  public:
    Model();
    virtual ~Model();

    // The base version resets the counters and reads nothing.
    virtual bool Load(const char* fileName);
    void Clear();
    // Moves the objects of `other` after this model's own and takes its counters; `other` is left
    // with no objects. Lets a model loaded elsewhere be handed over without a copy.
    void Adopt(Model& other);

    void Render() const;
    ModelObject* FindObject(const char* name);

    void SetTranslation(const char* name, float x, float y, float z);
    void SetTranslation(ModelObject* object, float x, float y, float z);
    void SetRotation(const char* name, float angle, float x, float y, float z);
    void SetRotation(ModelObject* object, float angle, float x, float y, float z);
    void SetScale(const char* name, float x, float y, float z);
    void SetScale(ModelObject* object, float x, float y, float z);
    void ResetTransform(const char* name);
    void ResetTransform(ModelObject* object);

    int GetObjectCount() const;
    int GetPointCount() const;
    int GetFaceCount() const;

    std::vector<ModelObject> objects;
    // The materials the objects' runs name, and the images their diffuse maps name (decoded, until
    // their texture objects are made).
    std::vector<Material> materials;
    std::vector<MaterialImage> images;

  protected:
    int pointCount;
    int faceCount;
};

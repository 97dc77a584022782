// Model records (vertices, triangles, named objects) and their immediate-mode drawing.
// Loading lives in ObjModel; this base holds the objects and the last load's counters.
#pragma once

#include "engine/vec3.h"

#include <cstddef>
#include <vector>

struct Vertex {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float texCoord[2] = {0.0f, 0.0f};
    Vec3 normal;
};

struct Face {
    Vertex corners[3];
};

// What Render reads of an object, its faces and ten transform floats, comes first and together; the
// name, needed only for lookups, last.
struct ModelObject {
    std::vector<Face> faces;
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float rotationAngle = 0.0f;
    float rotationAxis[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {0.0f, 0.0f, 0.0f};
    char name[21] = {};
};

// The transform calls Model::Render makes for an object: translate, rotate and scale, each only when its
// group of values is non-zero. HasTransform tells whether any of the ten is.
bool HasTransform(const ModelObject& object);
void ApplyTransform(const ModelObject& object);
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

  protected:
    int pointCount;
    int faceCount;
};

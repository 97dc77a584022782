// The model base: its objects, their per-object transforms and immediate-mode drawing. Reading a file is
// left to the derived loaders.
#include "model/model.h"

#include "platform/platform.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// A float's bits without its sign: zero for +0 and -0 only, so that a NaN counts as non-zero, as
// "!= 0.0f" has it. Or-ing them tests a group with one branch.
uint32_t Magnitude(float value) {
    return std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu;
}

uint32_t Magnitude(const float (&values)[3]) {
    return Magnitude(values[0]) | Magnitude(values[1]) | Magnitude(values[2]);
}

// Each call decided on its own group only, in the order translate, rotate, scale.
void ApplyGroups(const ModelObject& object, uint32_t moved, uint32_t turned, uint32_t scaled) {
    if (moved != 0) {
        glTranslatef(object.translation[0], object.translation[1], object.translation[2]);
    }
    if (turned != 0) {
        glRotatef(object.rotationAngle, object.rotationAxis[0], object.rotationAxis[1],
                  object.rotationAxis[2]);
    }
    if (scaled != 0) {
        glScalef(object.scale[0], object.scale[1], object.scale[2]);
    }
}

void SetVector(float (&vector)[3], float x, float y, float z) {
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
}

uint32_t Turned(const ModelObject& object) {
    return Magnitude(object.rotationAngle) | Magnitude(object.rotationAxis);
}

} // namespace

bool HasTransform(const ModelObject& object) {
    return (Magnitude(object.translation) | Turned(object) | Magnitude(object.scale)) != 0;
}

void ApplyTransform(const ModelObject& object) {
    ApplyGroups(object, Magnitude(object.translation), Turned(object), Magnitude(object.scale));
}

void RenderFaces(const ModelObject& object, size_t first, size_t last) {
    const Face* faces = object.faces.data();
    for (size_t i = first; i < last; ++i) {
        glBegin(GL_TRIANGLES);
        for (const Vertex& corner : faces[i].corners) {
            glNormal3f(corner.normal.x, corner.normal.y, corner.normal.z);
            glTexCoord2f(corner.texCoord[0], corner.texCoord[1]);
            glVertex3f(corner.position[0], corner.position[1], corner.position[2]);
        }
        glEnd();
    }
}

Model::Model() : pointCount(0), faceCount(0) {}

Model::~Model() {}

bool Model::Load(const char*) {
    pointCount = 0;
    faceCount = 0;
    return true;
}

void Model::Clear() {
    for (ModelObject& object : objects) {
        std::vector<Face>().swap(object.faces);
    }
    std::vector<ModelObject>().swap(objects);
}

void Model::Adopt(Model& other) {
    if (objects.empty()) {
        objects.swap(other.objects);
    } else {
        objects.insert(objects.end(), std::make_move_iterator(other.objects.begin()),
                       std::make_move_iterator(other.objects.end()));
    }
    std::vector<ModelObject>().swap(other.objects);
    pointCount = other.pointCount;
    faceCount = other.faceCount;
}

void Model::Render() const {
    for (const ModelObject& object : objects) {
        glPushMatrix();
        uint32_t moved = Magnitude(object.translation);
        uint32_t turned = Turned(object);
        uint32_t scaled = Magnitude(object.scale);
        // The loader leaves all ten zero: then one test settles the three groups.
        if ((moved | turned | scaled) != 0) {
            ApplyGroups(object, moved, turned, scaled);
        }
        RenderFaces(object, 0, object.faces.size());
        glPopMatrix();
    }
}

ModelObject* Model::FindObject(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (ModelObject& object : objects) {
        if (std::strcmp(object.name, name) == 0) {
            return &object;
        }
    }
    return nullptr;
}

void Model::SetTranslation(const char* name, float x, float y, float z) {
    if (ModelObject* object = FindObject(name)) {
        SetTranslation(object, x, y, z);
    }
}

void Model::SetTranslation(ModelObject* object, float x, float y, float z) {
    SetVector(object->translation, x, y, z);
}

void Model::SetRotation(const char* name, float angle, float x, float y, float z) {
    if (ModelObject* object = FindObject(name)) {
        SetRotation(object, angle, x, y, z);
    }
}

void Model::SetRotation(ModelObject* object, float angle, float x, float y, float z) {
    object->rotationAngle = angle;
    SetVector(object->rotationAxis, x, y, z);
}

void Model::SetScale(const char* name, float x, float y, float z) {
    if (ModelObject* object = FindObject(name)) {
        SetScale(object, x, y, z);
    }
}

void Model::SetScale(ModelObject* object, float x, float y, float z) {
    SetVector(object->scale, x, y, z);
}

void Model::ResetTransform(const char* name) {
    if (ModelObject* object = FindObject(name)) {
        ResetTransform(object);
    }
}

void Model::ResetTransform(ModelObject* object) {
    SetTranslation(object, 0.0f, 0.0f, 0.0f);
    SetRotation(object, 0.0f, 0.0f, 0.0f, 0.0f);
    SetScale(object, 0.0f, 0.0f, 0.0f);
}

int Model::GetObjectCount() const {
    return static_cast<int>(objects.size());
}

int Model::GetPointCount() const {
    return pointCount;
}

int Model::GetFaceCount() const {
    return faceCount;
}

// The model base: its objects, their per-object transforms and immediate-mode drawing. Reading a file is
// left to the derived loaders.
#include "model/model.h"

#include "platform/platform.h"

#include <cstring>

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

void Model::Render() const {
    // "!= 0.0f" is the test wanted: -0 counts as zero, a NaN as non-zero.
    for (const ModelObject& object : objects) {
        glPushMatrix();
        const float* t = object.translation;
        if (t[0] != 0.0f || t[1] != 0.0f || t[2] != 0.0f) {
            glTranslatef(t[0], t[1], t[2]);
        }
        const float* axis = object.rotationAxis;
        if (object.rotationAngle != 0.0f || axis[0] != 0.0f || axis[1] != 0.0f || axis[2] != 0.0f) {
            glRotatef(object.rotationAngle, axis[0], axis[1], axis[2]);
        }
        const float* s = object.scale;
        if (s[0] != 0.0f || s[1] != 0.0f || s[2] != 0.0f) {
            glScalef(s[0], s[1], s[2]);
        }
        for (const Face& face : object.faces) {
            glBegin(GL_TRIANGLES);
            for (const Vertex& corner : face.corners) {
                glNormal3f(corner.normal.x, corner.normal.y, corner.normal.z);
                glTexCoord2f(corner.texCoord[0], corner.texCoord[1]);
                glVertex3f(corner.position[0], corner.position[1], corner.position[2]);
            }
            glEnd();
        }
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
    object->translation[0] = x;
    object->translation[1] = y;
    object->translation[2] = z;
}

void Model::SetRotation(const char* name, float angle, float x, float y, float z) {
    if (ModelObject* object = FindObject(name)) {
        SetRotation(object, angle, x, y, z);
    }
}

void Model::SetRotation(ModelObject* object, float angle, float x, float y, float z) {
    object->rotationAngle = angle;
    object->rotationAxis[0] = x;
    object->rotationAxis[1] = y;
    object->rotationAxis[2] = z;
}

void Model::SetScale(const char* name, float x, float y, float z) {
    if (ModelObject* object = FindObject(name)) {
        SetScale(object, x, y, z);
    }
}

void Model::SetScale(ModelObject* object, float x, float y, float z) {
    object->scale[0] = x;
    object->scale[1] = y;
    object->scale[2] = z;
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

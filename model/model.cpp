// Placeholder until the model lands.
#include "model/model.h"

Model::Model() : pointCount(0), faceCount(0) {}
Model::~Model() {}
bool Model::Load(const char*) {
    pointCount = 0;
    faceCount = 0;
    return true;
}
void Model::Clear() {}
void Model::Render() const {}
ModelObject* Model::FindObject(const char*) { return nullptr; }
void Model::SetTranslation(const char*, float, float, float) {}
void Model::SetTranslation(ModelObject*, float, float, float) {}
void Model::SetRotation(const char*, float, float, float, float) {}
void Model::SetRotation(ModelObject*, float, float, float, float) {}
void Model::SetScale(const char*, float, float, float) {}
void Model::SetScale(ModelObject*, float, float, float) {}
void Model::ResetTransform(const char*) {}
void Model::ResetTransform(ModelObject*) {}
int Model::GetObjectCount() const { return 0; }
int Model::GetPointCount() const { return pointCount; }
int Model::GetFaceCount() const { return faceCount; }

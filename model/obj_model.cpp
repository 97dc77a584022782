// Placeholder until the loader lands.
#include "model/obj_model.h"

ObjModel::ObjModel() : hasTexCoords(false) {}
ObjModel::~ObjModel() {}
bool ObjModel::Load(const char* fileName) { return Model::Load(fileName) && false; }
void ObjModel::ParseVertexLine(FILE*) {}
void ObjModel::ParseFaceLine(FILE*) {}
void ObjModel::FinishObject() {}

// Loader for the OBJ subset the demo uses: positions, texture coordinates and triangles, split into
// objects where vertex lines follow face lines, indices counted per object. Normals are not read.
#pragma once

#include "model/model.h"

#include <cstdio>
#include <vector>

class ObjModel : public Model {
  public:
    ObjModel();
    ~ObjModel() override;

    // False only when the file cannot be opened.
    bool Load(const char* fileName) override;

    bool HasTexCoords() const { return hasTexCoords; }

  private:
    void ParseVertexLine(FILE* file);
    void ParseFaceLine(FILE* file);
    void FinishObject();

    std::vector<Vertex> positions;
    std::vector<Vertex> texCoords;
    std::vector<Face> currentFaces;
    bool hasTexCoords;
};

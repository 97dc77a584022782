// Loader for the OBJ subset the demo uses: positions, texture coordinates and triangles, split into
// objects where vertex lines follow face lines, indices counted per object. Normals are not read.
#pragma once

#include "model/model.h"

#include <cstddef>
#include <cstdio>
#include <vector>

class ObjModel : public Model {
  public:
    ObjModel();
    ~ObjModel() override;

    // False only when the file cannot be opened.
    bool Load(const char* fileName) override;

    // Load without the file: parses text already in memory. Load reads the file whole and parses it
    // here, which gives the results of reading the stream with fgetc, fscanf and fgets, only faster.
    void LoadText(const char* text, std::size_t size);
    // The same parse made with those stdio calls on an open stream; the reference LoadText agrees with.
    void LoadStream(FILE* file);

    bool HasTexCoords() const { return hasTexCoords; }

  private:
    template <class Input> void ParseLines(Input& in);
    template <class Input> void ParseVertexLine(Input& in);
    template <class Input> void ParseFaceLine(Input& in);
    void FinishObject();

    std::vector<Vertex> positions;
    std::vector<Vertex> texCoords;
    std::vector<Face> currentFaces;
    bool hasTexCoords;
};

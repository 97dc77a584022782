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

    // False when the file cannot be opened, is not a regular file, or memory runs out while it is read;
    // the model is then as it was before the call (apart from the counters when the file did not
    // open). LoadError() says why.
    bool Load(const char* fileName) override;
    const char* LoadError() const { return loadError; }

    // Load without the file: parses text already in memory. Load reads the file in chunks and parses
    // it here, which gives the results of reading the stream with fgetc, fscanf and fgets, only faster.
    // False only when memory runs out.
    bool LoadText(const char* text, std::size_t size);
    // The same parse made with stdio calls on an open stream; the reference LoadText agrees with.
    bool LoadStream(FILE* file);

    bool HasTexCoords() const { return hasTexCoords; }

  private:
    template <class Input> bool ParseGuarded(Input& in);
    template <class Input> void ParseLines(Input& in);
    template <class Input> void ParseVertexLine(Input& in);
    template <class Input> void ParseFaceLine(Input& in);
    void FinishObject();
    void ReleaseWorkLists();
    void SetLoadError(const char* reason);

    std::vector<Vertex> positions;
    std::vector<Vertex> texCoords;
    std::vector<Face> currentFaces;
    bool hasTexCoords;
    char loadError[96];
};

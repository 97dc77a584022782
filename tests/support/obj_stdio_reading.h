// The tests' reference reading of a model file: the loader's format read character by character with
// fgetc, fscanf and fgets on a stdio stream. Written apart from the program's reader (model/obj_model.cpp),
// which replays this reading over memory, so that each checks the other. Plain C++ and stdio only, so the
// check program cross-built for Windows uses it too.
#pragma once

#include "model/model.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class StdioObjModel : public Model {
  public:
    // Reads the stream to its end and appends its objects, as ObjModel::Load appends a file's.
    void LoadStream(FILE* file);

    bool HasTexCoords() const { return hasTexCoords; }

  private:
    struct CornerRef {
        int64_t position = 0;
        int64_t texCoord = 0;
        bool hasTexCoord = false;
    };

    int Get() { return std::fgetc(file); }
    void Unget(int c);
    bool Literal(int wanted);
    void DiscardLine();
    bool ScanIndex(int64_t& value);
    bool ReadCorner(CornerRef& corner);

    void ReadVertexLine();
    void ReadFaceLine();
    void FinishObject();

    FILE* file = nullptr;
    std::vector<Vertex> positions;
    std::vector<Vertex> texCoords;
    std::vector<Face> currentFaces;
    bool hasTexCoords = false;
    char strLine[256] = {};
};

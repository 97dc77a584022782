// The tests' reference reading of a model file: the loader's format read character by character with
// fgetc, fscanf and fgets on a stdio stream. Written apart from the program's reader (model/obj_model.cpp),
// which replays this reading over memory and picks the numbering as it goes, so that each checks the
// other; only the splitting of polygons (model/polygon.h) is shared. Plain C++ and stdio only, so the
// check program cross-built for Windows uses it too.
#pragma once

#include "model/model.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class StdioObjModel : public Model {
  public:
    // Reads the stream to its end and appends its objects, as ObjModel::Load appends a file's. The
    // stream must give each CR LF as LF (see OpenAsText).
    void LoadStream(FILE* file);
    // As ObjModel::SetReadNormals.
    void SetReadNormals(bool on) { readNormals = on; }

    bool HasTexCoords() const { return hasTexCoords; }
    int GetSkippedFaceCount() const { return skippedFaces; }

  private:
    struct CornerRef {
        int64_t position = 0;
        int64_t texCoord = 0;
        int64_t normal = 0;
        bool hasTexCoord = false;
    };
    // A face line as read, with the lists' sizes and the current object's first entries at that point.
    struct FaceLine {
        std::size_t object;
        std::vector<CornerRef> corners;
        bool tooMany;
        std::size_t positions;
        std::size_t texCoords;
        std::size_t normals;
        std::size_t objectPositions;
        std::size_t objectTexCoords;
        std::size_t objectNormals;
    };

    int Get() { return std::fgetc(file); }
    void Unget(int c);
    bool Literal(int wanted);
    void DiscardLine();
    bool MoreOnLine();
    bool ScanIndex(int64_t& value, bool lineOnly);
    bool IndexNext();
    bool ReadCorner(CornerRef& corner, bool lineOnly);

    void ReadVertexLine();
    void ReadFaceLine();
    void FinishObject();
    bool Resolve(const FaceLine& face, bool fileWide, std::vector<Vertex>& corners, bool& namesOwn) const;
    void AddFaces();

    FILE* file = nullptr;
    std::vector<Vertex> positions;
    std::vector<Vertex> texCoords;
    std::vector<Vertex> normals;
    std::size_t objectPositions = 0;
    std::size_t objectTexCoords = 0;
    std::size_t objectNormals = 0;
    bool readNormals = false;
    std::vector<FaceLine> faceLines;
    bool hasTexCoords = false;
    int skippedFaces = 0;
};

// The file's bytes with each CR LF as LF (a Ctrl-Z kept), in a temporary stream. Null when the file
// cannot be read.
FILE* OpenAsText(const char* path);
// Bytes with each CR LF as LF.
std::string TextModeBytes(const std::string& bytes);

// Loader for the OBJ subset the demo uses: positions, texture coordinates, normals when asked for, and
// faces (polygons split into triangles), split into objects where vertex lines follow face lines.
// Indices count per object, or across the file when that resolves more of its faces (see ObjReading in
// obj_model.cpp). Materials, groups and curves are not read.
#pragma once

#include "model/model.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class RegularFile;

// Lets another thread follow a Load and stop it: the file's size once it is open, the bytes read so
// far, and a request to stop that Load sees at its next chunk (it then fails, the model as before).
struct LoadWatch {
    std::atomic<std::uint64_t> fileSize{0};
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<bool> stop{false};
};

class ObjModel : public Model {
  public:
    ObjModel();
    ~ObjModel() override;

    // False when the file cannot be opened, is not a regular file, or memory runs out while it is read;
    // the model is then as it was before the call (apart from the counters when the file did not
    // open). LoadError() says why. A read error, or a file that changes size while it is read, ends the
    // load: it is kept as far as it was read, Load returns true and LoadError() says why and how far it
    // got; otherwise LoadError() is empty after a true result.
    bool Load(const char* fileName) override;
    const char* LoadError() const { return loadError; }
    // After a load that dropped faces, how many and why, as "3 of 10 faces skipped: they name no
    // position", after "indices count across the file, not per object (7 objects); " when a file of
    // several objects was read so; empty otherwise.
    const char* LoadWarning() const { return loadWarning; }
    // Face lines of the last load that gave no triangle.
    int GetSkippedFaceCount() const { return skippedFaces; }

    bool HasTexCoords() const { return hasTexCoords; }
    // Whether the last load's file held a NUL byte in its first chunk, as no text file does: a picture,
    // an archive, a program.
    bool StartsBinary() const { return startsBinary; }

    // Off (as built): every normal is (0, 0, 0). On, for the next Loads: each corner's normal is the
    // `vn` line its normal index names, in the numbering chosen for the file, and (0, 0, 0) where it
    // names none.
    void SetReadNormals(bool on) { readNormals = on; }
    // Off (as built): mtllib, usemtl and vertex colours are skipped. On, for the next Loads: the .mtl
    // files mtllib names are read (from the OBJ file's folder), each object's faces are ordered and
    // cut into runs by the material usemtl gave them (a run a material), and corners take the colour
    // of a `v x y z r g b` line. Images are not decoded here.
    void SetReadMaterials(bool on) { readMaterials = on; }
    // After a load with materials: each file it named that could not be used, once, with why
    // ({path as found, reason}), and the names used but defined in no .mtl file read.
    const std::vector<std::pair<std::string, std::string>>& MissingFiles() const { return missingFiles; }
    const std::vector<std::string>& UndefinedMaterials() const { return undefinedMaterials; }

    // Past these, further usemtl names and mtllib files are taken as none: a hostile file could
    // otherwise take memory or file look-ups without bound.
    static constexpr std::size_t kMaxMaterialNames = 65536;
    static constexpr std::size_t kMaxMaterialFiles = 64;

    // A face line of more corners is skipped and counted: its triangles alone would take memory
    // without bound.
    static constexpr std::size_t kMaxFaceCorners = 65536;

    // The watch the next Loads report to; null for none. It must outlive those Loads.
    void SetLoadWatch(LoadWatch* watch_) { watch = watch_; }

  protected:
    // Load's reading of the opened file, the counters going on from where they stand. False when memory
    // runs out or the watch asks to stop; the objects are then as they were.
    bool ReadFile(RegularFile& file);

  private:
    friend class ObjReading;

    void SetLoadError(const char* reason);
    // The .mtl files named on the mtllib lines, read into the materials `names` (usemtl's, in the order
    // of their first use) stand for.
    void ReadMaterials(const std::string& folder, const std::vector<std::string>& mtllibLines,
                       const std::vector<std::string>& names);

    bool hasTexCoords;
    int skippedFaces;
    char loadError[96];
    LoadWatch* watch = nullptr;
    bool readNormals = false;
    bool readMaterials = false;
    bool startsBinary = false;
    char loadWarning[320];
    std::string fileFolder;
    std::vector<std::pair<std::string, std::string>> missingFiles;
    std::vector<std::string> undefinedMaterials;
};

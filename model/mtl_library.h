// Reader of Wavefront material files (.mtl): newmtl, the colours Ka Kd Ks with Ns, the diffuse map
// with its options read past, d and Tr read; every other statement is skipped. Also the splitting of
// an OBJ file's `mtllib` line into file names. Images are not decoded here.
#pragma once

#include "model/material.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class MtlLibrary {
  public:
    // Past these a file's further materials are skipped and counted: a hostile file could otherwise
    // take memory without bound. A line longer than kMaxLine is skipped whole.
    static constexpr std::size_t kMaxMaterials = 4096;
    static constexpr std::size_t kMaxLine = 2048;

    // Reads one file (a regular file only) and adds its materials after those already read; a name
    // defined before keeps its first definition. False when the file cannot be opened, read, or
    // `stop` becomes true; Error() then says why, and what was read before an error is kept.
    bool Load(const char* fileName, const std::atomic<bool>* stop = nullptr);
    // Reads the whole text of a file, as Load does with its bytes.
    void Parse(const char* text, std::size_t size);
    const std::string& Error() const { return error; }
    // Materials left out by the bounds, over all loads.
    std::size_t Skipped() const { return skipped; }

    // Index into materials, or -1.
    int Find(const std::string& name) const;

    std::vector<Material> materials;

  private:
    // Text in pieces as read; Finish ends the last line.
    void Feed(const char* text, std::size_t size);
    void Finish();
    void Statement(const std::string& line);

    std::unordered_map<std::string, int> byName;
    // The material that the statements read apply to; -1 before newmtl or after a skipped one.
    int current = -1;
    std::size_t skipped = 0;
    std::string error;
    // A line being read across reads, and whether it grew past kMaxLine.
    std::string pending;
    bool overlong = false;
};

// The file names of an `mtllib` statement's rest of line: separated by white space, except that
// neighbouring words that together name a file for which `exists` holds make one name (exporters write
// names with spaces unquoted); the longest such run wins.
std::vector<std::string> SplitMtllibNames(const std::string& rest,
                                          const std::function<bool(const std::string&)>& exists);

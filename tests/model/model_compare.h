// Compares two loaded models record by record, floats by their bits (so NaNs and -0 count), for the
// checks that the in-memory reading and the stdio reading agree.
#pragma once

#include "model/obj_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace modeltest {

static_assert(sizeof(Face) == 24 * sizeof(float), "a face is compared as raw bytes");

// Empty when both hold the same; otherwise the first difference.
inline std::string Difference(const ObjModel& a, const ObjModel& b) {
    char line[160];
    if (a.GetPointCount() != b.GetPointCount() || a.GetFaceCount() != b.GetFaceCount() ||
        a.HasTexCoords() != b.HasTexCoords() || a.objects.size() != b.objects.size()) {
        std::snprintf(line, sizeof line, "points %d/%d, faces %d/%d, texcoords %d/%d, objects %zu/%zu",
                      a.GetPointCount(), b.GetPointCount(), a.GetFaceCount(), b.GetFaceCount(),
                      a.HasTexCoords(), b.HasTexCoords(), a.objects.size(), b.objects.size());
        return line;
    }
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const ModelObject& x = a.objects[i];
        const ModelObject& y = b.objects[i];
        if (std::memcmp(x.name, y.name, sizeof x.name) != 0 || x.faces.size() != y.faces.size()) {
            std::snprintf(line, sizeof line, "object %zu: %.21s with %zu faces / %.21s with %zu faces", i,
                          x.name, x.faces.size(), y.name, y.faces.size());
            return line;
        }
        for (size_t f = 0; f < x.faces.size(); ++f) {
            if (std::memcmp(&x.faces[f], &y.faces[f], sizeof(Face)) != 0) {
                std::snprintf(line, sizeof line, "object %zu face %zu differs", i, f);
                return line;
            }
        }
    }
    return std::string();
}

// A file for the length of one load.
class TempFile {
  public:
    explicit TempFile(const std::string& content) {
        char name[] = "/tmp/pellucor-model-test-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        path = name;
        FILE* file = fdopen(fd, "wb");
        if (std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
            std::perror(name);
            std::abort();
        }
        std::fclose(file);
    }
    ~TempFile() { std::remove(path.c_str()); }
    const char* Path() const { return path.c_str(); }

  private:
    std::string path;
};

// Reads the bytes through a real stdio stream over memory.
inline void LoadThroughStream(ObjModel& model, const void* data, size_t size) {
    static char none[1];
    FILE* file = size == 0 ? fmemopen(none, 0, "r") : fmemopen(const_cast<void*>(data), size, "r");
    if (file == nullptr) {
        std::perror("fmemopen");
        std::abort();
    }
    model.LoadStream(file);
    std::fclose(file);
}

} // namespace modeltest

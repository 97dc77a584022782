// Compares two loaded models record by record, floats by their bits (so NaNs and -0 count). Plain
// C++ and the model records only, so that the check program cross-built for Windows uses it too.
#pragma once

#include "model/model.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace modeltest {

static_assert(sizeof(Face) == 24 * sizeof(float), "a face is compared as raw bytes");

// Empty when both hold the same; otherwise the first difference. A and B: the loader's model and the
// stdio reading's, in either order.
template <class A, class B> std::string Difference(const A& a, const B& b) {
    char line[160];
    if (a.GetPointCount() != b.GetPointCount() || a.GetFaceCount() != b.GetFaceCount() ||
        a.HasTexCoords() != b.HasTexCoords() || a.objects.size() != b.objects.size() ||
        a.GetSkippedFaceCount() != b.GetSkippedFaceCount()) {
        std::snprintf(line, sizeof line,
                      "points %d/%d, faces %d/%d, texcoords %d/%d, objects %zu/%zu, skipped faces %d/%d",
                      a.GetPointCount(), b.GetPointCount(), a.GetFaceCount(), b.GetFaceCount(),
                      a.HasTexCoords(), b.HasTexCoords(), a.objects.size(), b.objects.size(),
                      a.GetSkippedFaceCount(), b.GetSkippedFaceCount());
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

} // namespace modeltest

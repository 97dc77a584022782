// The face-line cases both builds must load alike: the corner forms, relative indices, and indices
// past int. Shared by the native test and the check program cross-built for Windows.
#pragma once

#include "model/model.h"

#include <cstdio>
#include <string>
#include <vector>

namespace loadcases {

struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> facesPerObject;
    int faces;
    // The first kept triangle, corner by corner: x, y, z, u, v. Empty: not checked.
    std::vector<float> firstFace;
};

// Three positions and three texture coordinates, each corner its own numbers.
inline const std::string kTextured = "v 1 0 0\nv 2 0 0\nv 3 0 0\nvt 0.1 0\nvt 0.2 0\nvt 0.3 0\n";
inline const std::string kPlain = "v 1 0 0\nv 2 0 0\nv 3 0 0\n";

inline std::vector<Case> Cases() {
    return {
        {"pairs",
         kTextured + "f 1/3 2/2 3/1\n",
         {1},
         1,
         {1, 0, 0, 0.3f, 0, 2, 0, 0, 0.2f, 0, 3, 0, 0, 0.1f, 0}},
        {"plain", kPlain + "f 3 1 2\n", {1}, 1, {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
        {"position/texture/normal: the normal index is read and not used",
         kTextured + "vn 0 0 1\nf 1/2/1 2/3/9 3/1/1\n",
         {1},
         1,
         {1, 0, 0, 0.2f, 0, 2, 0, 0, 0.3f, 0, 3, 0, 0, 0.1f, 0}},
        {"position//normal before any texture coordinate",
         kPlain + "f 1//1 2//1 3//1\n",
         {1},
         1,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        {"position//normal takes texture coordinate (0, 0)",
         kTextured + "f 3//1 2//1 1//1\n",
         {1},
         1,
         {3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"three indices after texture coordinates take (0, 0)",
         kTextured + "f 1 2 3\n",
         {1},
         1,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        {"each corner in its own form",
         kTextured + "f 1 2/3 3//1\nf 3/1/1 1//2 2\n",
         {2},
         2,
         {1, 0, 0, 0, 0, 2, 0, 0, 0.3f, 0, 3, 0, 0, 0, 0}},
        {"a quad in the full form gives its first three corners",
         kTextured + "v 4 0 0\nf 4/1/1 3/2/1 2/3/1 1/1/1\n",
         {1},
         1,
         {4, 0, 0, 0.1f, 0, 3, 0, 0, 0.2f, 0, 2, 0, 0, 0.3f, 0}},
        {"relative indices count back from the latest entry",
         kTextured + "f -1/-3 -2/-2 -3/-1\n",
         {1},
         1,
         {3, 0, 0, 0.1f, 0, 2, 0, 0, 0.2f, 0, 1, 0, 0, 0.3f, 0}},
        {"relative indices count within the current object",
         kPlain + "f 1 2 3\nv 7 0 0\nv 8 0 0\nf -2 -1 -2\n",
         {1, 1},
         2,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        {"a relative index before the object's first entry skips the face",
         kPlain + "f -4 -1 -2\n",
         {0},
         1,
         {}},
        {"a relative texture index before the first entry skips the face",
         kTextured + "f 1/-4 2/1 3/1\n",
         {0},
         1,
         {}},
        {"index 0 skips the face", kTextured + "f 0/1 2/1 3/1\nf 1/0 2/1 3/1\n", {0}, 2, {}},
        {"an index past the list skips the face", kTextured + "f 1/1 2/4 3/1\nf 4 1 2\n", {0}, 2, {}},
        {"a texture index before any texture coordinate skips the face",
         kPlain + "f 1/1 2/1 3/1\n",
         {0},
         1,
         {}},
        {"a face before any position skips", "f 1 2 3\n" + kPlain, {0, 0}, 1, {}},
        // A corner cut short at the end of its line reads on into the next one, as a scan skips any white
        // space, and that line goes with it: the "#" line here.
        {"a corner missing its number skips the face",
         kTextured + "f 1/x 2/1 3/1\nf 1//x 2//1 3//1\nf 1/1/x 2 3\nf 1 2 x\nf 1/\n#\n",
         {0},
         5,
         {}},
        {"a blank before a slash ends the corner", kTextured + "f 1 /1 2 3\n", {0}, 1, {}},
        {"signs and leading zeros",
         kPlain + "f +1 0002 -0001\n",
         {1},
         1,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        {"the largest and smallest int are indices like any other",
         kPlain + "f 2147483647 1 2\nf -2147483648 1 2\n",
         {0},
         2,
         {}},
        {"a position index past int skips the face",
         kPlain + "f 4294967297 2 3\nf 1 2 2147483648\nf -2147483649 1 2\nf 99999999999999999999 1 2\n",
         {0},
         4,
         {}},
        {"a texture or normal index past int skips the face",
         kTextured + "f 1/4294967297 2/1 3/1\nf 1//4294967298 2//1 3//1\nf 1/1/-4294967295 2 3\n",
         {0},
         3,
         {}},
        {"an index of 5000 digits skips the face",
         kPlain + "f " + std::string(5000, '1') + " 2 3\nf 1 2 3\n",
         {1},
         2,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
    };
}

inline std::vector<size_t> FacesPerObject(const Model& model) {
    std::vector<size_t> faces;
    for (const ModelObject& object : model.objects) {
        faces.push_back(object.faces.size());
    }
    return faces;
}

// Empty when `model` holds what `c` expects; otherwise what differs.
template <class M> std::string Mismatch(const Case& c, const M& model) {
    if (FacesPerObject(model) != c.facesPerObject) {
        return "faces per object differ";
    }
    if (model.GetFaceCount() != c.faces) {
        return "faceCount " + std::to_string(model.GetFaceCount()) + ", expected " + std::to_string(c.faces);
    }
    if (c.firstFace.empty()) {
        return "";
    }
    const Face* first = nullptr;
    for (const ModelObject& object : model.objects) {
        if (!object.faces.empty()) {
            first = &object.faces[0];
            break;
        }
    }
    if (first == nullptr) {
        return "no triangle";
    }
    for (int k = 0; k < 3; ++k) {
        const Vertex& v = first->corners[k];
        const float got[5] = {v.position[0], v.position[1], v.position[2], v.texCoord[0], v.texCoord[1]};
        for (int i = 0; i < 5; ++i) {
            if (got[i] != c.firstFace[static_cast<size_t>(k * 5 + i)]) {
                return "corner " + std::to_string(k + 1) + " value " + std::to_string(i + 1) + " is " +
                       std::to_string(got[i]);
            }
        }
        if (v.normal.x != 0.0f || v.normal.y != 0.0f || v.normal.z != 0.0f) {
            return "a normal is not (0, 0, 0)";
        }
    }
    return "";
}

} // namespace loadcases

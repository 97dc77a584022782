// A model's materials as its .mtl files define them, and the image a material's diffuse map holds once
// decoded. What the drawing uses: colours, the specular exponent and the diffuse map; the rest of a
// material file is read past.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels as rows of RGBA bytes, the first row the image's bottom, as OpenGL takes them (v = 0 there).
struct MaterialImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct Material {
    std::string name;
    float ambient[3] = {0.2f, 0.2f, 0.2f};
    float diffuse[3] = {0.8f, 0.8f, 0.8f};
    float specular[3] = {0.0f, 0.0f, 0.0f};
    // GL's range, 0 to 128, from the file's 0 to 1000.
    float shininess = 0.0f;
    bool hasDiffuse = false;
    // `d` as written; drawn opaque whatever it says (see mtl_library.cpp).
    float dissolve = 1.0f;
    // The diffuse map's name as the file writes it, its options left out; "" for none.
    std::string diffuseMap;
    // The map's path as found from the .mtl's folder, and the index of its decoded image in the
    // model's images; -1 for none or one that failed.
    std::string diffuseMapPath;
    int image = -1;
};

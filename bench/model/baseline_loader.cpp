// The baseline loader: fread into one buffer, then a pointer walk. Numbers in the "%.6f" form are
// converted as one double division, which is exact for them.
#include "bench/model/baseline_loader.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// Turns OBJ text into expanded ModelObject records. BaselineLoad ends the text with a NUL and
// walks it line by line; the helpers take a position and return the one after what they read, so
// their calls can be nested. That NUL is the only bound the walk has, and each helper stops at it.
// Positions and texture coordinates gather for the current object until a vertex line after faces
// closes it.
const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}

const char* ParseFloat(const char* p, float& value) {
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                     1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    p = SkipBlanks(p);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // Digits on both sides of the point go into one integer: "12.500000" gives 12500000 with 6
    // decimals, and dividing by 1e6 gives 12.5.
    uint64_t mantissa = 0;
    int decimals = 0;
    while (*p >= '0' && *p <= '9') {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
    }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
            ++decimals;
        }
    }
    // The cap at 18 keeps the index inside the table.
    double scaled = static_cast<double>(mantissa) / kPowers[decimals < 18 ? decimals : 18];
    value = static_cast<float>(negative ? -scaled : scaled);
    return p;
}

const char* ParseInt(const char* p, int& value) {
    p = SkipBlanks(p);
    int v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
    }
    value = v;
    return p;
}

const char* NextLine(const char* p) {
    while (*p != '\n' && *p != '\0') {
        ++p;
    }
    // At the end of the text it returns the NUL itself, which ends the caller's loop.
    return *p == '\n' ? p + 1 : p;
}

} // namespace

bool BaselineLoad(const char* path, std::vector<ModelObject>& objects) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    std::unique_ptr<char[]> text(new char[static_cast<size_t>(size) + 1]);
    size_t got = std::fread(text.get(), 1, static_cast<size_t>(size), file);
    std::fclose(file);
    // Placed after the bytes really read, so a short read still ends the text correctly.
    text[got] = '\0';

    std::vector<Vertex> positions;
    std::vector<Vertex> texCoords;
    std::vector<Face> faces;
    bool facesSeen = false;
    // Closes the current object, naming it after the count already in `objects`. Clearing the
    // positions and texture coordinates makes the next object's indices start from 1 again.
    auto finish = [&] {
        ModelObject object;
        std::snprintf(object.name, sizeof object.name, "OBJECT_%d", static_cast<int>(objects.size()) + 1);
        object.faces = std::move(faces);
        objects.push_back(std::move(object));
        faces.clear();
        positions.clear();
        texCoords.clear();
    };
    for (const char* p = text.get(); *p != '\0';) {
        if (p[0] == 'v') {
            if (facesSeen) {
                finish();
                facesSeen = false;
            }
            Vertex v;
            if (p[1] == ' ') {
                p = ParseFloat(ParseFloat(ParseFloat(p + 2, v.position[0]), v.position[1]), v.position[2]);
                positions.push_back(v);
            } else if (p[1] == 't') {
                p = ParseFloat(ParseFloat(p + 2, v.texCoord[0]), v.texCoord[1]);
                texCoords.push_back(v);
            }
        } else if (p[0] == 'f') {
            int index[6];
            p++;
            for (int k = 0; k < 6; ++k) {
                // "f 3/7 ..." puts 3 in index[0] and 7 in index[1]. A line that runs out of
                // numbers leaves zeros, which the range test rejects.
                p = ParseInt(p, index[k]);
                if (*p == '/') {
                    ++p;
                }
            }
            Face& face = faces.emplace_back();
            bool valid = true;
            for (int k = 0; k < 3 && valid; ++k) {
                int vi = index[2 * k];
                int ti = index[2 * k + 1];
                valid = vi >= 1 && vi <= static_cast<int>(positions.size()) && ti >= 1 &&
                        ti <= static_cast<int>(texCoords.size());
                if (valid) {
                    face.corners[k] = positions[static_cast<size_t>(vi) - 1];
                    face.corners[k].texCoord[0] = texCoords[static_cast<size_t>(ti) - 1].texCoord[0];
                    face.corners[k].texCoord[1] = texCoords[static_cast<size_t>(ti) - 1].texCoord[1];
                }
            }
            if (!valid) {
                // The face was built in place, so a bad index takes it out again; the line still
                // counts as a face for splitting objects.
                faces.pop_back();
            }
            facesSeen = true;
        }
        p = NextLine(p);
    }
    // No vertex line follows the last object, so it is closed here. A text without faces still
    // yields one empty object.
    finish();
    return true;
}

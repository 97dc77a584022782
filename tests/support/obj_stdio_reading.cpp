// The reference reading: each line's first character decides its kind, numbers are scanned with "%f",
// the rest of a line is discarded with one fgets of size 100, and face indices are read a character at a
// time so that an index past int means the same with every C library. Assumes the "C" locale.
#include "tests/support/obj_stdio_reading.h"

#include <climits>
#include <cstdio>
#include <utility>

namespace {

bool IsSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

bool FitsInt(int64_t index) {
    return index >= INT_MIN && index <= INT_MAX;
}

// 1 … n name the entries of a list, −1 … −n count back from its latest entry; nothing else names one.
const Vertex* Entry(int64_t index, const std::vector<Vertex>& list) {
    const int64_t size = static_cast<int64_t>(list.size());
    if (!FitsInt(index)) {
        return nullptr;
    }
    if (index >= 1 && index <= size) {
        return &list[static_cast<size_t>(index - 1)];
    }
    if (index < 0 && -index <= size) {
        return &list[static_cast<size_t>(size + index)];
    }
    return nullptr;
}

void CountLine(int& counter) {
    if (counter < INT_MAX) {
        ++counter;
    }
}

} // namespace

void StdioObjModel::Unget(int c) {
    if (c != EOF) {
        std::ungetc(c, file);
    }
}

bool StdioObjModel::Literal(int wanted) {
    int c = Get();
    if (c != wanted) {
        Unget(c);
        return false;
    }
    return true;
}

void StdioObjModel::DiscardLine() {
    // At the end of the file there is nothing to discard.
    [[maybe_unused]] const char* rest = std::fgets(strLine, 100, file);
}

// White space (newlines too), an optional sign and decimal digits: what "%d" takes. The magnitude stops
// growing once it is past int, which is all that is asked of it then.
bool StdioObjModel::ScanIndex(int64_t& value) {
    int c;
    do {
        c = Get();
    } while (IsSpace(c));
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = Get();
    }
    if (!IsDigit(c)) {
        Unget(c);
        return false;
    }
    int64_t magnitude = 0;
    for (; IsDigit(c); c = Get()) {
        if (magnitude <= INT64_C(1) << 40) {
            magnitude = magnitude * 10 + (c - '0');
        }
    }
    Unget(c);
    value = negative ? -magnitude : magnitude;
    return true;
}

// "a", "a/b", "a//c" or "a/b/c"; the normal index c is read and not used.
bool StdioObjModel::ReadCorner(CornerRef& corner) {
    int64_t normal = 0;
    corner.hasTexCoord = false;
    if (!ScanIndex(corner.position)) {
        return false;
    }
    if (!Literal('/')) {
        return true;
    }
    if (Literal('/')) {
        return ScanIndex(normal) && FitsInt(normal);
    }
    if (!ScanIndex(corner.texCoord)) {
        return false;
    }
    corner.hasTexCoord = true;
    return !Literal('/') || (ScanIndex(normal) && FitsInt(normal));
}

void StdioObjModel::LoadStream(FILE* stream) {
    Model::Load(nullptr);
    file = stream;
    bool facesSeen = false;
    while (!std::feof(file)) {
        int c = Get();
        if (c == '\n') {
            continue;
        }
        if (c == 'f') {
            ReadFaceLine();
            facesSeen = true;
        } else if (c == 'v') {
            if (facesSeen) {
                FinishObject();
                facesSeen = false;
            }
            ReadVertexLine();
        } else {
            DiscardLine();
        }
    }
    FinishObject();
    std::vector<Vertex>().swap(positions);
    std::vector<Vertex>().swap(texCoords);
    std::vector<Face>().swap(currentFaces);
}

void StdioObjModel::ReadVertexLine() {
    Vertex entry;
    int c = Get();
    if (c == ' ') {
        // What does not scan keeps the entry's zeros.
        [[maybe_unused]] const int scanned =
            std::fscanf(file, "%f %f %f", &entry.position[0], &entry.position[1], &entry.position[2]);
        DiscardLine();
        positions.push_back(entry);
        CountLine(pointCount);
    } else if (c == 't') {
        [[maybe_unused]] const int scanned =
            std::fscanf(file, "%f %f", &entry.texCoord[0], &entry.texCoord[1]);
        DiscardLine();
        texCoords.push_back(entry);
        hasTexCoords = true;
    } else {
        DiscardLine();
    }
}

void StdioObjModel::ReadFaceLine() {
    CornerRef refs[3];
    bool complete = true;
    for (CornerRef& ref : refs) {
        if (!ReadCorner(ref)) {
            complete = false;
            break;
        }
    }
    DiscardLine();
    CountLine(faceCount);
    if (!complete) {
        return;
    }
    Face face;
    for (int k = 0; k < 3; ++k) {
        const Vertex* position = Entry(refs[k].position, positions);
        const Vertex* texCoord = refs[k].hasTexCoord ? Entry(refs[k].texCoord, texCoords) : nullptr;
        if (position == nullptr || (refs[k].hasTexCoord && texCoord == nullptr)) {
            return;
        }
        face.corners[k] = *position;
        if (texCoord != nullptr) {
            face.corners[k].texCoord[0] = texCoord->texCoord[0];
            face.corners[k].texCoord[1] = texCoord->texCoord[1];
        }
    }
    currentFaces.push_back(face);
}

void StdioObjModel::FinishObject() {
    ModelObject object;
    std::snprintf(object.name, sizeof object.name, "OBJECT_%d", static_cast<int>(objects.size()) + 1);
    object.faces = std::move(currentFaces);
    objects.push_back(std::move(object));
    currentFaces.clear();
    positions.clear();
    texCoords.clear();
}

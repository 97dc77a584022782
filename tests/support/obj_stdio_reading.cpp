// The reference reading: each line's first character decides its kind, numbers are scanned with "%f",
// the rest of a line is discarded up to its newline, and face indices are read a
// character at a time so that an index past int means the same with every C library. Face lines are kept
// as written and resolved once the whole file is read, in the numbering that resolves more of them.
// Assumes the "C" locale.
#include "tests/support/obj_stdio_reading.h"

#include "model/obj_model.h"
#include "model/polygon.h"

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

// 1 … n name the entries of a list counted from `first`, −1 … −n count back from its latest entry
// (of the `size` read so far); nothing else names one.
const Vertex* Entry(int64_t index, const std::vector<Vertex>& list, std::size_t first, std::size_t size) {
    const int64_t count = static_cast<int64_t>(size - first);
    if (!FitsInt(index)) {
        return nullptr;
    }
    if (index >= 1 && index <= count) {
        return &list[first + static_cast<std::size_t>(index - 1)];
    }
    if (index < 0 && -index <= count) {
        return &list[size - static_cast<std::size_t>(-index)];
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
    for (int c = Get(); c != '\n' && c != EOF; c = Get()) {
    }
}

// Takes the blanks ahead; whether something other than the line's end follows them.
bool StdioObjModel::MoreOnLine() {
    int c;
    do {
        c = Get();
    } while (IsSpace(c) && c != '\n');
    Unget(c);
    return c != '\n' && c != EOF;
}

// White space (newlines too, unless `lineOnly`), an optional sign and decimal digits: what "%d" takes.
// The magnitude stops growing once it is past int, which is all that is asked of it then.
bool StdioObjModel::ScanIndex(int64_t& value, bool lineOnly) {
    int c;
    do {
        c = Get();
    } while (IsSpace(c) && !(lineOnly && c == '\n'));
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

// Whether a digit or a sign comes next, which alone begins an index right after a slash.
bool StdioObjModel::IndexNext() {
    const int c = Get();
    Unget(c);
    return IsDigit(c) || c == '-' || c == '+';
}

// "a", "a/b", "a//c" or "a/b/c", where a slash with no index after it leaves that index out.
bool StdioObjModel::ReadCorner(CornerRef& corner, bool lineOnly) {
    corner = CornerRef();
    if (!ScanIndex(corner.position, lineOnly)) {
        return false;
    }
    if (!Literal('/')) {
        return true;
    }
    if (IndexNext()) {
        if (!ScanIndex(corner.texCoord, lineOnly)) {
            return false;
        }
        corner.hasTexCoord = true;
    }
    return !Literal('/') || !IndexNext() || ScanIndex(corner.normal, lineOnly);
}

void StdioObjModel::LoadStream(FILE* stream) {
    Model::Load(nullptr);
    file = stream;
    skippedFaces = 0;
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
    AddFaces();
    positions.clear();
    texCoords.clear();
    normals.clear();
    faceLines.clear();
    objectPositions = 0;
    objectTexCoords = 0;
    objectNormals = 0;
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
    } else if (c == 'n' && readNormals) {
        [[maybe_unused]] const int scanned =
            std::fscanf(file, "%f %f %f", &entry.normal.x, &entry.normal.y, &entry.normal.z);
        DiscardLine();
        normals.push_back(entry);
    } else {
        DiscardLine();
    }
}

// Three corners across lines as "%d" reads them, then any more on the face's own line, up to one past
// the bound.
void StdioObjModel::ReadFaceLine() {
    FaceLine face{objects.size(),
                  {},
                  false,
                  positions.size(),
                  texCoords.size(),
                  normals.size(),
                  objectPositions,
                  objectTexCoords,
                  objectNormals};
    CornerRef corner;
    while (face.corners.size() < 3 ? ReadCorner(corner, false) : MoreOnLine() && ReadCorner(corner, true)) {
        if (face.corners.size() == ObjModel::kMaxFaceCorners) {
            face.tooMany = true;
            face.corners.clear();
            break;
        }
        face.corners.push_back(corner);
    }
    DiscardLine();
    CountLine(faceCount);
    faceLines.push_back(std::move(face));
}

void StdioObjModel::FinishObject() {
    ModelObject object;
    std::snprintf(object.name, sizeof object.name, "OBJECT_%d", static_cast<int>(objects.size()) + 1);
    objects.push_back(std::move(object));
    objectPositions = positions.size();
    objectTexCoords = texCoords.size();
    objectNormals = normals.size();
}

// The face's corners in one numbering, or false when it names something that is not there. `namesOwn`:
// some corner names a position or texture coordinate read since the face's object began.
bool StdioObjModel::Resolve(const FaceLine& face, bool fileWide, std::vector<Vertex>& corners,
                            bool& namesOwn) const {
    namesOwn = false;
    if (face.corners.size() < 3) {
        return false;
    }
    corners.clear();
    for (const CornerRef& ref : face.corners) {
        const Vertex* position =
            Entry(ref.position, positions, fileWide ? 0 : face.objectPositions, face.positions);
        const Vertex* texCoord = ref.hasTexCoord ? Entry(ref.texCoord, texCoords,
                                                         fileWide ? 0 : face.objectTexCoords, face.texCoords)
                                                 : nullptr;
        const Vertex* normal = Entry(ref.normal, normals, fileWide ? 0 : face.objectNormals, face.normals);
        if (position == nullptr || (ref.hasTexCoord && texCoord == nullptr) || !FitsInt(ref.normal)) {
            return false;
        }
        namesOwn = namesOwn ||
                   static_cast<std::size_t>(position - positions.data()) >= face.objectPositions ||
                   (texCoord != nullptr &&
                    static_cast<std::size_t>(texCoord - texCoords.data()) >= face.objectTexCoords);
        Vertex corner = *position;
        if (texCoord != nullptr) {
            corner.texCoord[0] = texCoord->texCoord[0];
            corner.texCoord[1] = texCoord->texCoord[1];
        }
        if (normal != nullptr) {
            corner.normal = normal->normal;
        }
        corners.push_back(corner);
    }
    return true;
}

// Across the file when more faces resolve so, each naming an entry of its own object; per object
// otherwise.
void StdioObjModel::AddFaces() {
    std::vector<Vertex> corners;
    std::size_t perObject = 0;
    std::size_t acrossFile = 0;
    for (const FaceLine& face : faceLines) {
        bool namesOwn;
        perObject += Resolve(face, false, corners, namesOwn) ? 1 : 0;
        acrossFile += Resolve(face, true, corners, namesOwn) && namesOwn ? 1 : 0;
    }
    const bool fileWide = acrossFile > perObject;
    PolygonSplitter splitter;
    for (const FaceLine& face : faceLines) {
        bool namesOwn;
        if (Resolve(face, fileWide, corners, namesOwn)) {
            splitter.Split(corners.data(), corners.size(), objects[face.object].faces);
        } else {
            CountLine(skippedFaces);
        }
    }
}

std::string TextModeBytes(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') {
            text += bytes[i];
        }
    }
    return text;
}

namespace {

bool ReadAll(const char* path, const char* mode, std::string& bytes) {
    FILE* in = std::fopen(path, mode);
    if (in == nullptr) {
        return false;
    }
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
        bytes.append(chunk, got);
    }
    std::fclose(in);
    return true;
}

} // namespace

FILE* OpenAsText(const char* path) {
    std::string raw;
    if (!ReadAll(path, "rb", raw)) {
        return nullptr;
    }
    const std::string text = TextModeBytes(raw);
    FILE* stream = std::tmpfile();
    if (stream == nullptr || std::fwrite(text.data(), 1, text.size(), stream) != text.size()) {
        return nullptr;
    }
    std::rewind(stream);
    return stream;
}

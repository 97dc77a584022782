// Reading of the model file. The format is defined by a character-at-a-time reading with fgetc, fscanf
// and fgets (the rest of a line discarded whole, however long). Load reads the file in chunks and
// replays that reading over them (TextInput), reproducing the C library's scanning of "%f" byte for
// byte (float_scan.h); the tests hold the stdio reading the replay is checked against. Face indices are read
// a character at a time, so that an index past int's range means the same with every C library. Assumes the
// "C" locale, which the program never changes.
#include "model/obj_model.h"

#include "model/float_scan.h"
#include "model/mtl_library.h"
#include "model/polygon.h"
#include "platform/data_path.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// What Load holds of the file at a time.
constexpr std::size_t kChunk = 256 * 1024;

bool IsSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// An index's magnitude stops growing here: anything this large is past int's range already.
constexpr uint64_t kIndexCap = uint64_t{1} << 40;
uint64_t AddIndexDigit(uint64_t magnitude, int c) {
    return magnitude < kIndexCap ? magnitude * 10 + static_cast<uint64_t>(c - '0') : magnitude;
}
int64_t SignedIndex(bool negative, uint64_t magnitude) {
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

// One corner of a face line: "a", "a/b", "a//c" or "a/b/c", the texture and normal indices maybe empty.
struct CornerRef {
    int64_t position = 0;
    int64_t texCoord = 0;
    int64_t normal = 0;
    bool hasTexCoord = false;
};

// The stream reading replayed over a file read a chunk at a time. Every scan takes exactly the
// characters glibc's scanf takes, including those it consumes and does not push back when a number fails
// to match.
class TextInput {
  public:
    TextInput(RegularFile& file_, char* buffer_, std::size_t capacity_, LoadWatch* watch_)
        : pos(reinterpret_cast<const unsigned char*>(buffer_)), end(pos), file(&file_), buffer(buffer_),
          capacity(capacity_), watch(watch_) {}

    bool Stopped() const { return stopped; }
    // Whether the first read held a NUL byte.
    bool Binary() const { return binary; }

    // Once the input is used up every read finds nothing, so stopping here and stopping at the stream's
    // later end-of-file indicator give the same model.
    bool AtEnd() { return pos == end && !Refill(); }
    int Get() { return Next(); }

    // The rest of the line and its newline, however long the line.
    void DiscardLine() {
        while (pos < end || Refill()) {
            const void* newline = std::memchr(pos, '\n', static_cast<std::size_t>(end - pos));
            if (newline != nullptr) {
                pos = static_cast<const unsigned char*>(newline) + 1;
                return;
            }
            pos = end;
        }
    }

    // DiscardLine, with the common case of the newline next taken without a call.
    void EndLine() {
        if (pos < end && *pos == '\n') {
            ++pos;
        } else {
            DiscardLine();
        }
    }

    int ScanPosition(float* p) { return ScanFloats(p, 3); }
    // The rest of the line, its first `room` characters kept, and its newline taken.
    std::string RestOfLine(std::size_t room) {
        std::string text;
        while (pos < end || Refill()) {
            const void* newline = std::memchr(pos, '\n', static_cast<std::size_t>(end - pos));
            const unsigned char* stop = newline != nullptr ? static_cast<const unsigned char*>(newline) : end;
            const std::size_t take =
                std::min(static_cast<std::size_t>(stop - pos), room - std::min(room, text.size()));
            text.append(reinterpret_cast<const char*>(pos), take);
            pos = stop;
            if (newline != nullptr) {
                ++pos;
                break;
            }
        }
        return text;
    }
    int ScanTexCoord(float* t) { return ScanFloats(t, 2); }

    bool Literal(int wanted) {
        int c = Next();
        if (c != wanted) {
            PushBack(c);
            return false;
        }
        return true;
    }

    // `lineOnly`: the white space before the number ends at a newline.
    bool ScanIndex(int64_t& value, bool lineOnly) {
        if (lineOnly) {
            SkipBlanks();
        } else {
            SkipSpace();
        }
        if (ShortIndex(value)) {
            return true;
        }
        int c = Next();
        bool negative = false;
        if (c == '-' || c == '+') {
            negative = c == '-';
            c = Next();
        }
        if (!IsDigit(c)) {
            PushBack(c);
            return false;
        }
        uint64_t magnitude = 0;
        for (; IsDigit(c); c = Next()) {
            magnitude = AddIndexDigit(magnitude, c);
        }
        PushBack(c);
        value = SignedIndex(negative, magnitude);
        return true;
    }

    // Whether the line goes on past its blanks, which are taken.
    bool MoreOnLine() {
        SkipBlanks();
        return (pos < end || Refill()) && *pos != '\n';
    }

    // The common corners "a" and "a/b" after white space, each index as ShortIndex takes it and the
    // corner ended by neither a digit nor '/': read in one go, as ReadCorner's general path would read
    // them. False leaves everything to that path.
    bool QuickCorner(CornerRef& corner) {
        // Room for the white space looked at and two indices with their slash.
        constexpr std::ptrdiff_t kRoom = 32;
        if (end - pos < 2 * kRoom) {
            return false;
        }
        const unsigned char* p = pos;
        const unsigned char* limit = end - kRoom;
        while (IsSpace(*p)) {
            if (++p == limit) {
                return false;
            }
        }
        if (!ShortNumber(p, corner.position)) {
            return false;
        }
        corner.hasTexCoord = *p == '/';
        corner.normal = 0;
        if (corner.hasTexCoord && (!ShortNumber(++p, corner.texCoord) || *p == '/')) {
            return false;
        }
        pos = p;
        return true;
    }

    int Next() { return pos < end || Refill() ? *pos++ : EOF; }

    // Undoes the Next that returned `c`, as scanf's one-character push-back does. That character is
    // always still held: a refill happens only before a character is taken.
    void PushBack(int c) {
        if (c != EOF) {
            --pos;
        }
    }

  private:
    // Only called with the held input used up.
    bool Refill() {
        // A stop reads as the end of the file: the parse winds up at once and Load drops its result.
        if (stopped || (watch != nullptr && watch->stop.load(std::memory_order_relaxed))) {
            stopped = true;
            return false;
        }
        std::size_t got = file->Read(buffer, capacity);
        if (watch != nullptr) {
            // The file's own bytes, so that a CR LF file's share read reaches its size.
            watch->bytesRead.fetch_add(file->BytesRead() - counted, std::memory_order_relaxed);
            counted = file->BytesRead();
        }
        pos = reinterpret_cast<const unsigned char*>(buffer);
        end = pos + got;
        if (firstRead) {
            firstRead = false;
            binary = got > 0 && std::memchr(buffer, 0, got) != nullptr;
        }
        return got > 0;
    }

    void SkipSpace() {
        while ((pos < end || Refill()) && IsSpace(*pos)) {
            ++pos;
        }
    }

    void SkipBlanks() {
        while ((pos < end || Refill()) && IsSpace(*pos) && *pos != '\n') {
            ++pos;
        }
    }

    // The common index, [sign] and up to 12 digits, ended within the held input: read in one go, as
    // ScanIndex's general path would read it. False leaves everything to that path.
    bool ShortIndex(int64_t& value) {
        // Room for a sign, 12 digits and the character after them.
        if (end - pos < 14) {
            return false;
        }
        const unsigned char* p = pos;
        if (!ShortNumber(p, value)) {
            return false;
        }
        pos = p;
        return true;
    }

    // [sign] and 1 to 12 digits at `p`, not followed by another digit; moves `p` past them.
    static bool ShortNumber(const unsigned char*& p, int64_t& value) {
        const unsigned char* q = p;
        const bool negative = *q == '-';
        if (*q == '-' || *q == '+') {
            ++q;
        }
        const unsigned char* digits = q;
        int64_t magnitude = 0;
        while (IsDigit(*q) && q - digits < 12) {
            magnitude = magnitude * 10 + (*q++ - '0');
        }
        if (q == digits || IsDigit(*q)) {
            return false;
        }
        p = q;
        value = negative ? -magnitude : magnitude;
        return true;
    }

    int ScanFloats(float* values, int count) {
        for (int k = 0; k < count; ++k) {
            if (!ScanFloat(values[k])) {
                return k;
            }
        }
        return count;
    }

    // %f as glibc reads it, after its white space.
    bool ScanFloat(float& value) {
        SkipSpace();
        return floatscan::ShortDecimal(pos, end, value) || floatscan::ScanFloat(*this, value);
    }

    const unsigned char* pos;
    const unsigned char* end;
    RegularFile* file;
    char* buffer;
    std::size_t capacity;
    LoadWatch* watch;
    unsigned long long counted = 0;
    bool stopped = false;
    bool firstRead = true;
    bool binary = false;
};

bool FitsInt(int64_t index) {
    return index >= INT_MIN && index <= INT_MAX;
}

// Whether an index begins at the next character: after a slash an index slot is empty unless a digit or
// a sign follows at once, as in "1/", "1//" and "1/2/".
template <class Input> bool IndexFollows(Input& in) {
    const int c = in.Get();
    in.PushBack(c);
    return IsDigit(c) || c == '-' || c == '+';
}

// "a", "a/b", "a//c" or "a/b/c", the texture or normal index maybe empty. False when a number the
// corner begins does not read.
template <class Input> bool ReadCorner(Input& in, CornerRef& corner, bool lineOnly) {
    corner.hasTexCoord = false;
    corner.normal = 0;
    if (!in.ScanIndex(corner.position, lineOnly)) {
        return false;
    }
    if (!in.Literal('/')) {
        return true;
    }
    if (IndexFollows(in)) {
        if (!in.ScanIndex(corner.texCoord, lineOnly)) {
            return false;
        }
        corner.hasTexCoord = true;
    }
    if (!in.Literal('/') || !IndexFollows(in)) {
        return true;
    }
    return in.ScanIndex(corner.normal, lineOnly);
}

// The entry `index` names in a list of `size` entries whose numbering begins at entry `first`: 1 … n
// from there, −1 … −n back from the latest; -1 when it names none (any number past int names none).
int64_t Locate(int64_t index, std::size_t first, std::size_t size) {
    const int64_t count = static_cast<int64_t>(size - first);
    if (index >= 1) {
        return index <= count && index <= INT_MAX ? static_cast<int64_t>(first) + index - 1 : -1;
    }
    return index < 0 && -index <= count && index >= INT_MIN ? static_cast<int64_t>(size) + index : -1;
}

// The counters saturate: the overlay prints them as int.
void CountLine(int& counter) {
    if (counter < INT_MAX) {
        ++counter;
    }
}

// The colour of a position line's rest `r g b` (each clamped to 0 … 1), as PackColour gives it; 0 when
// the rest is not three numbers (more after them are let be, as after a position).
uint32_t VertexColour(const std::string& rest) {
    uint8_t bytes[3];
    const char* p = rest.c_str();
    for (int k = 0; k < 3; ++k) {
        while (*p == ' ' || *p == '\t' || *p == '\r') {
            ++p;
        }
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p || (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\r') || std::isnan(v)) {
            return 0;
        }
        bytes[k] = static_cast<uint8_t>((v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f) * 255.0f + 0.5f);
        p = end;
    }
    return PackColour(bytes[0], bytes[1], bytes[2], 255);
}

// Why a face line gives no triangle, in the order a face is checked.
enum Skip { kKept, kShort, kTooMany, kNoPosition, kNoTexCoord, kNoNormal, kSkipKinds };

const char* const kSkipWords[kSkipKinds][2] = {
    {"", ""},
    {"has fewer than three corners", "have fewer than three corners"},
    {"has more than 65536 corners", "have more than 65536 corners"},
    {"names no position", "name no position"},
    {"names no texture coordinate", "name no texture coordinate"},
    {"has a normal index past the range of int", "have a normal index past the range of int"},
};
static_assert(ObjModel::kMaxFaceCorners == 65536, "the skip text names the bound");

// The two numberings a file may use.
enum Numbering { kPerObject, kFileWide };

// How many entries each list holds at some point of the file.
struct Lists {
    std::size_t positions = 0;
    std::size_t texCoords = 0;
    std::size_t normals = 0;

    bool Empty() const { return positions == 0 && texCoords == 0 && normals == 0; }
};

// A corner by its entries: texCoord and normal 0 for none, k + 1 for entry k.
struct CornerEntries {
    uint32_t position;
    uint32_t texCoord;
    uint32_t normal;
};

// A corner's position and texture indices as written (texture 0: none). A polygon's corners follow a
// header {0, count} (a written position index is never 0); a triangle's have none.
struct WrittenCorner {
    int32_t position;
    int32_t texCoord;
};

// A list in fixed-size blocks that never move: growing copies nothing, and it holds at most one block
// more than its entries need.
template <class T> class BlockList {
  public:
    std::size_t size() const { return count; }
    const T& operator[](std::size_t i) const { return blocks[i >> kShift][i & kMask]; }

    void push_back(const T& value) {
        if ((count & kMask) == 0) {
            AddBlock();
        }
        blocks.back()[count & kMask] = value;
        ++count;
    }

    // Room for `n` entries in a row at the end, or null when they would cross into a new block (n is
    // small).
    T* Extend(std::size_t n) {
        const std::size_t at = count & kMask;
        if (at == 0 || at + n > kBlock) {
            return nullptr;
        }
        count += n;
        return &blocks.back()[at];
    }

  private:
    static constexpr unsigned kShift = 12;
    static constexpr std::size_t kBlock = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kBlock - 1;

    void AddBlock() {
        // Owned before the block list grows, so a failure there frees it.
        std::unique_ptr<T[]> block(new T[kBlock]);
        blocks.push_back(std::move(block));
    }

    std::vector<std::unique_ptr<T[]>> blocks;
    std::size_t count = 0;
};

// The entry a per-object index names in `list`, whose object's entries begin at `first`; null for none.
template <class T> const T* ObjectEntry(const BlockList<T>& list, std::size_t first, int64_t index) {
    const int64_t at = Locate(index, first, list.size());
    return at < 0 ? nullptr : &list[static_cast<std::size_t>(at)];
}

// Whether an index that names an entry of its object, read across the file, names one of the object's
// own entries too: a relative index always does, a positive one when it is past the earlier objects'.
bool NamesOwnAcrossFile(int64_t index, std::size_t first) {
    return index < 0 || index > static_cast<int64_t>(first);
}

} // namespace

// One load's reading. Positions, texture coordinates (and normals, when read) are kept for the whole
// file, so that a face can be resolved both ways: per object (index 1 is the current object's first
// entry) and across the file (index 1 is the file's first entry; only entries read before the face
// count). The file is read in the numbering that resolves more faces, per object when they tie; across
// the file a face counts for that only when it names an entry of its own object, so that the faces of a
// file written per object, which name earlier objects' entries when read across the file, do not count
// there. Faces are built in one numbering as they are read; when the other one leads (at most once
// during the reading, and once more at its end) every face read so far is built again from the indices
// it was written with, which are kept for the faces of all objects but a load's first ones (those read
// alike both ways).
class ObjReading {
  public:
    explicit ObjReading(ObjModel& model_)
        : model(model_), firstObject(model_.objects.size()), readNormals(model_.readNormals),
          readMaterials(model_.readMaterials) {}

    template <class Input> void ParseLines(Input& in);

  private:
    struct Position {
        float xyz[3];
    };
    struct TexCoord {
        float uv[2];
    };
    struct Normal {
        float xyz[3];
    };
    // With materials: each triangle's usemtl name (-1 for none), and its corners' colours when a corner
    // of the object has one (0 for none).
    struct Extras {
        std::vector<int32_t> materials;
        std::vector<uint32_t> colours;
        bool coloured = false;
    };
    // An object's lists: where its entries begin, the sizes its faces saw (no entry follows a face within
    // an object), and its written corners.
    struct ObjectLists {
        Lists first;
        Lists sizes;
        std::size_t written;
        std::size_t writtenEnd;
    };

    static Vertex Corner(const Position& position, const TexCoord& texCoord, const Normal& normal) {
        return {{position.xyz[0], position.xyz[1], position.xyz[2]},
                {texCoord.uv[0], texCoord.uv[1]},
                Vec3(normal.xyz[0], normal.xyz[1], normal.xyz[2])};
    }

    Lists Sizes() const { return {positions.size(), texCoords.size(), normals.size()}; }

    template <class Input> void ParseVertexLine(Input& in);
    template <class Input> void ParseFaceLine(Input& in);
    template <class Input> std::size_t ReadCorners(Input& in);
    bool AddObjectTriangle();
    bool ObjectCorner(const CornerRef& ref, Vertex& corner, bool& namesOwn) const;
    void AddFace(std::size_t count);
    Skip Resolve(std::size_t count, Numbering numbering, const Lists& objectFirst, const Lists& sizes,
                 bool& namesOwn);
    Skip PerObjectSkip(std::size_t count, const Lists& sizes) const;
    void Count(Numbering numbering, Skip skip, bool namesOwn);
    void AddTriangles(std::size_t count, std::vector<Face>& faces, Extras& extras, int32_t material);
    void AddExtras(Extras& extras, std::size_t triangles, const uint32_t* entry, int32_t material);
    void Write(std::size_t count);
    void WriteCorners(std::size_t count);
    void UseMaterial(const std::string& line);
    void FinishMaterials();
    static std::vector<int64_t> FaceKeys(Extras& extras, std::size_t count);
    static void SortByKey(ModelObject& object, Extras& extras, std::vector<int64_t>& key);
    static void AddRuns(ModelObject& object, const std::vector<int64_t>& key, int32_t base);
    std::size_t Unwrite(std::size_t& slot);
    void Rebuild(Numbering numbering);
    void BuildAgain(std::vector<Face>& faces, Extras& extras, const ObjectLists& lists, Numbering numbering);
    void FinishObject();
    void Report(Numbering numbering);

    ObjModel& model;
    const std::size_t firstObject;
    const bool readNormals;
    const bool readMaterials;
    BlockList<Position> positions;
    BlockList<TexCoord> texCoords;
    BlockList<Normal> normals;
    // Where the current object's entries and written corners begin.
    Lists objectFirst;
    std::size_t objectWritten = 0;
    std::vector<ObjectLists> objectLists;
    std::vector<Face> currentFaces;
    // With materials: the extras of the finished objects and the current one, each position's colour
    // (PackColour, 0 for none), the written faces' usemtl name a slot, the names in order of first
    // use, the name in force and the mtllib lines.
    std::vector<Extras> objectExtras;
    Extras currentExtras;
    BlockList<uint32_t> positionColours;
    bool coloursSeen = false;
    BlockList<int32_t> writtenMaterials;
    std::vector<std::string> materialNames;
    std::unordered_map<std::string, int32_t> materialIndex;
    int32_t currentMaterial = -1;
    std::vector<std::string> mtllibLines;
    std::vector<Face> splitCorners;
    // The face line being read: its corners as written, then as entries of the lists.
    std::vector<CornerRef> refs;
    std::vector<CornerEntries> entries;
    std::vector<Vertex> polygon;
    PolygonSplitter splitter;
    // The indices of the faces read so far, and their normal indices (0: none) when normals are read.
    BlockList<WrittenCorner> written;
    BlockList<int32_t> writtenNormals;
    // The numbering the faces are built in, and whether it changed during the reading.
    Numbering built = kPerObject;
    bool changed = false;
    // The faces each numbering resolves, as counted for choosing one.
    uint64_t resolved[2] = {};
    int skipped[2][kSkipKinds] = {};
};

template <class Input> void ObjReading::ParseLines(Input& in) {
    bool facesSeen = false;
    while (!in.AtEnd()) {
        int c = in.Get();
        if (c == '\n') {
            continue;
        }
        if (c == 'f') {
            ParseFaceLine(in);
            facesSeen = true;
        } else if (c == 'v') {
            if (facesSeen) {
                FinishObject();
                facesSeen = false;
            }
            ParseVertexLine(in);
        } else if (readMaterials && (c == 'u' || c == 'm')) {
            const std::string line =
                std::string(1, static_cast<char>(c)) + in.RestOfLine(MtlLibrary::kMaxLine);
            UseMaterial(line);
        } else {
            in.DiscardLine();
        }
    }
    FinishObject();
    const Numbering chosen = resolved[kFileWide] > resolved[kPerObject] ? kFileWide : kPerObject;
    if (chosen != built) {
        Rebuild(chosen);
    }
    Report(chosen);
    if (readMaterials) {
        FinishMaterials();
    }
}

// A usemtl or mtllib line, keyword and all; any other line that begins so is skipped.
void ObjReading::UseMaterial(const std::string& line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    const auto rest = [&](std::size_t from) {
        std::size_t first = from, last = line.size();
        while (first < last && blank(line[first])) {
            ++first;
        }
        while (last > first && blank(line[last - 1])) {
            --last;
        }
        return line.substr(first, last - first);
    };
    if (line.compare(0, 6, "usemtl") == 0 && (line.size() == 6 || blank(line[6]))) {
        const std::string name = rest(6);
        const auto found = materialIndex.find(name);
        // A usemtl without a name ends the material: the faces after it have none.
        if (name.empty()) {
            currentMaterial = -1;
        } else if (found != materialIndex.end()) {
            currentMaterial = found->second;
        } else if (materialNames.size() < ObjModel::kMaxMaterialNames) {
            currentMaterial = static_cast<int32_t>(materialNames.size());
            materialIndex.emplace(name, currentMaterial);
            materialNames.push_back(name);
        } else {
            currentMaterial = -1;
        }
    } else if (line.compare(0, 6, "mtllib") == 0 && line.size() > 6 && blank(line[6]) &&
               mtllibLines.size() < ObjModel::kMaxMaterialFiles) {
        mtllibLines.push_back(rest(6));
    }
}

// A face is ordered by its material, then by whether a corner of it has a colour: the faces of no
// colour keep their leaf's, the other corners of a coloured one are made white here.
std::vector<int64_t> ObjReading::FaceKeys(Extras& extras, std::size_t count) {
    const uint32_t white = PackColour(255, 255, 255, 255);
    std::vector<int64_t> key(count);
    for (std::size_t f = 0; f < count; ++f) {
        bool coloured = false;
        for (std::size_t k = 0; extras.coloured && k < 3; ++k) {
            coloured = coloured || extras.colours[f * 3 + k] != 0;
        }
        for (std::size_t k = 0; coloured && k < 3; ++k) {
            uint32_t& colour = extras.colours[f * 3 + k];
            colour = colour != 0 ? colour : white;
        }
        key[f] = (static_cast<int64_t>(extras.materials[f]) + 1) * 2 + (coloured ? 1 : 0);
    }
    return key;
}

// Stable, so that the faces of one key keep their file order.
void ObjReading::SortByKey(ModelObject& object, Extras& extras, std::vector<int64_t>& key) {
    const std::size_t count = key.size();
    std::vector<std::size_t> order(count);
    for (std::size_t f = 0; f < count; ++f) {
        order[f] = f;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
    std::vector<Face> faces(count);
    std::vector<int64_t> keys(count);
    std::vector<uint32_t> colours(extras.coloured ? count * 3 : 0);
    for (std::size_t f = 0; f < count; ++f) {
        faces[f] = object.faces[order[f]];
        keys[f] = key[order[f]];
        if (extras.coloured) {
            std::memcpy(&colours[f * 3], &extras.colours[order[f] * 3], 3 * sizeof(uint32_t));
        }
    }
    object.faces.swap(faces);
    key.swap(keys);
    extras.colours.swap(colours);
}

// One run for each stretch of sorted faces of one key; base leads from a usemtl name to its material.
void ObjReading::AddRuns(ModelObject& object, const std::vector<int64_t>& key, int32_t base) {
    for (std::size_t f = 0; f < key.size(); ++f) {
        if (f == 0 || key[f] != key[f - 1]) {
            const int32_t material = static_cast<int32_t>(key[f] / 2) - 1;
            object.runs.push_back({f, material >= 0 ? material + base : -1, key[f] % 2 == 1});
        }
    }
    // An object none of whose faces has a material or a colour draws as it would without materials.
    if (object.runs.size() == 1 && object.runs[0].material < 0 && !object.runs[0].coloured) {
        object.runs.clear();
    }
}

// Each object's faces in the order of their materials (kept in file order within one; opaque faces
// under a depth test draw the same in any order), so that an object has one run a material however
// often the file switches; then the .mtl files.
void ObjReading::FinishMaterials() {
    const int32_t base = static_cast<int32_t>(model.materials.size());
    for (std::size_t i = 0; i < objectExtras.size(); ++i) {
        ModelObject& object = model.objects[firstObject + i];
        Extras& extras = objectExtras[i];
        std::vector<int64_t> key = FaceKeys(extras, object.faces.size());
        if (!std::is_sorted(key.begin(), key.end())) {
            SortByKey(object, extras, key);
        }
        AddRuns(object, key, base);
        if (extras.coloured) {
            object.colours.swap(extras.colours);
        }
        std::vector<int32_t>().swap(extras.materials);
    }
    model.ReadMaterials(model.fileFolder, mtllibLines, materialNames);
}

// A number the line does not supply stays 0, so a short line still takes its place in the list and
// later indices keep pointing where the file meant them to.
template <class Input> void ObjReading::ParseVertexLine(Input& in) {
    int c = in.Get();
    if (c == ' ') {
        Position position = {};
        const int read = in.ScanPosition(position.xyz);
        uint32_t colour = 0;
        if (readMaterials) {
            // The rest of the line taken as EndLine takes it, and read for r g b on its own, so that the
            // position reads as without materials. Exactly three numbers: four are x y z w.
            const std::string rest = in.RestOfLine(MtlLibrary::kMaxLine);
            if (read == 3) {
                colour = VertexColour(rest);
                coloursSeen = coloursSeen || colour != 0;
            }
        } else {
            in.EndLine();
        }
        positions.push_back(position);
        if (readMaterials) {
            positionColours.push_back(colour);
        }
        CountLine(model.pointCount);
    } else if (c == 't') {
        TexCoord texCoord = {};
        in.ScanTexCoord(texCoord.uv);
        in.EndLine();
        texCoords.push_back(texCoord);
        model.hasTexCoords = true;
    } else if (c == 'n' && readNormals) {
        Normal normal = {};
        in.ScanPosition(normal.xyz);
        in.EndLine();
        normals.push_back(normal);
    } else {
        in.DiscardLine();
    }
}

// The first three corners are read as "%d" reads, white space and newlines alike; further corners only
// on the face's own line. Reading stops at the first corner that does not read, or at the one past the
// bound (a count past kMaxFaceCorners).
template <class Input> std::size_t ObjReading::ReadCorners(Input& in) {
    if (refs.size() < 4) {
        refs.resize(4);
    }
    for (std::size_t count = 0; count < 3; ++count) {
        if (!in.QuickCorner(refs[count]) && !ReadCorner(in, refs[count], false)) {
            return count;
        }
    }
    for (std::size_t count = 3;; ++count) {
        if (count > ObjModel::kMaxFaceCorners) {
            return count;
        }
        if (count == refs.size()) {
            refs.emplace_back();
        }
        if (!in.MoreOnLine() || (!in.QuickCorner(refs[count]) && !ReadCorner(in, refs[count], true))) {
            return count;
        }
    }
}

// Each corner is read in its own form. A face line counts in faceCount whatever it holds; it gives
// triangles only when it has three corners or more, at most kMaxFaceCorners, and each index names an
// entry. A corner without a texture index takes (0, 0), one without a normal (0, 0, 0).
template <class Input> void ObjReading::ParseFaceLine(Input& in) {
    const std::size_t count = ReadCorners(in);
    in.EndLine();
    CountLine(model.faceCount);
    if (count < 3 || count > ObjModel::kMaxFaceCorners) {
        const Skip skip = count < 3 ? kShort : kTooMany;
        CountLine(skipped[kPerObject][skip]);
        CountLine(skipped[kFileWide][skip]);
        return;
    }
    if (built == kPerObject && count == 3 && AddObjectTriangle()) {
        return;
    }
    AddFace(count);
}

// The common face, a triangle the per-object numbering keeps while it is the one built: resolved, built
// and written down in one go; false leaves the face as it was to AddFace. Across the file such a face
// resolves too (to the same entries for relative indices).
bool ObjReading::AddObjectTriangle() {
    // Beyond these an index past int could name an entry here; AddFace sees to it.
    if (positions.size() > INT_MAX || texCoords.size() > INT_MAX || normals.size() > INT_MAX) {
        return false;
    }
    Face face;
    bool namesOwn = false;
    for (std::size_t k = 0; k < 3; ++k) {
        if (!ObjectCorner(refs[k], face.corners[k], namesOwn)) {
            return false;
        }
    }
    currentFaces.push_back(face);
    if (readMaterials) {
        uint32_t entry[3];
        for (std::size_t k = 0; k < 3; ++k) {
            entry[k] =
                static_cast<uint32_t>(Locate(refs[k].position, objectFirst.positions, positions.size()));
        }
        AddExtras(currentExtras, 1, entry, currentMaterial);
    }
    ++resolved[kPerObject];
    resolved[kFileWide] += namesOwn ? 1 : 0;
    if (!objectFirst.Empty()) {
        Write(3);
    }
    return true;
}

// One corner of such a triangle, or false when the object has no entry it names. `namesOwn` is set when
// its position or texture index, read across the file, names an entry of the object's own.
bool ObjReading::ObjectCorner(const CornerRef& ref, Vertex& corner, bool& namesOwn) const {
    static constexpr TexCoord kNoTexCoord = {};
    static constexpr Normal kNoNormal = {};
    const Position* position = ObjectEntry(positions, objectFirst.positions, ref.position);
    if (position == nullptr || !FitsInt(ref.normal)) {
        return false;
    }
    namesOwn |= NamesOwnAcrossFile(ref.position, objectFirst.positions);
    const TexCoord* texCoord = &kNoTexCoord;
    if (ref.hasTexCoord) {
        texCoord = ObjectEntry(texCoords, objectFirst.texCoords, ref.texCoord);
        if (texCoord == nullptr) {
            return false;
        }
        namesOwn |= NamesOwnAcrossFile(ref.texCoord, objectFirst.texCoords);
    }
    const Normal* normal =
        readNormals && ref.normal != 0 ? ObjectEntry(normals, objectFirst.normals, ref.normal) : nullptr;
    corner = Corner(*position, *texCoord, normal != nullptr ? *normal : kNoNormal);
    return true;
}

// A face resolved both ways, counted for each, built in the numbering built, and written down when one
// of them keeps it; then the numbering built changes if the other one has come to lead.
void ObjReading::AddFace(std::size_t count) {
    if (entries.size() < count) {
        entries.resize(count);
    }
    const Numbering other = built == kPerObject ? kFileWide : kPerObject;
    const Lists sizes = Sizes();
    bool namesOwn = false;
    const Skip otherSkip = other == kPerObject ? PerObjectSkip(count, sizes)
                                               : Resolve(count, other, objectFirst, sizes, namesOwn);
    Count(other, otherSkip, namesOwn);
    const Skip builtSkip = Resolve(count, built, objectFirst, sizes, namesOwn);
    Count(built, builtSkip, namesOwn);
    if (builtSkip == kKept) {
        AddTriangles(count, currentFaces, currentExtras, currentMaterial);
    }
    if ((builtSkip == kKept || otherSkip == kKept) && !objectFirst.Empty()) {
        Write(count);
    }
    if (built == kPerObject && !changed && resolved[kFileWide] > resolved[kPerObject]) {
        changed = true;
        Rebuild(kFileWide);
    }
}

// The corners of `refs` as entries of the lists, in the given numbering for an object whose entries
// begin at `first` and whose faces saw `sizes`, or the first reason the face gives for skipping it.
// `namesOwn`: some corner names a position or texture coordinate of the object's own.
Skip ObjReading::Resolve(std::size_t count, Numbering numbering, const Lists& first, const Lists& sizes,
                         bool& namesOwn) {
    // Entries past these cannot be kept as CornerEntries; no file that fits in memory has them.
    if (sizes.positions >= UINT32_MAX || sizes.texCoords >= UINT32_MAX - 1 ||
        sizes.normals >= UINT32_MAX - 1) {
        return kNoPosition;
    }
    const Lists from = numbering == kPerObject ? first : Lists{};
    namesOwn = false;
    for (std::size_t k = 0; k < count; ++k) {
        const CornerRef& ref = refs[k];
        const int64_t position = Locate(ref.position, from.positions, sizes.positions);
        const int64_t texCoord = ref.hasTexCoord ? Locate(ref.texCoord, from.texCoords, sizes.texCoords) : -1;
        if (position < 0) {
            return kNoPosition;
        }
        if (ref.hasTexCoord && texCoord < 0) {
            return kNoTexCoord;
        }
        if (!FitsInt(ref.normal)) {
            return kNoNormal;
        }
        const int64_t normal =
            readNormals && ref.normal != 0 ? Locate(ref.normal, from.normals, sizes.normals) : -1;
        namesOwn = namesOwn || position >= static_cast<int64_t>(first.positions) ||
                   (texCoord >= 0 && texCoord >= static_cast<int64_t>(first.texCoords));
        entries[k] = {static_cast<uint32_t>(position), static_cast<uint32_t>(texCoord + 1),
                      static_cast<uint32_t>(normal + 1)};
    }
    return kKept;
}

// Resolve's answer per object, without the entries: counting is all the per-object numbering is asked
// for once the faces are built across the file.
Skip ObjReading::PerObjectSkip(std::size_t count, const Lists& sizes) const {
    if (sizes.positions >= UINT32_MAX || sizes.texCoords >= UINT32_MAX - 1 ||
        sizes.normals >= UINT32_MAX - 1) {
        return kNoPosition;
    }
    const int64_t positionCount = static_cast<int64_t>(sizes.positions - objectFirst.positions);
    const int64_t texCoordCount = static_cast<int64_t>(sizes.texCoords - objectFirst.texCoords);
    auto names = [](int64_t index, int64_t entries) {
        return index >= 1 ? index <= entries && index <= INT_MAX
                          : index < 0 && -index <= entries && index >= INT_MIN;
    };
    for (std::size_t k = 0; k < count; ++k) {
        const CornerRef& ref = refs[k];
        if (!names(ref.position, positionCount)) {
            return kNoPosition;
        }
        if (ref.hasTexCoord && !names(ref.texCoord, texCoordCount)) {
            return kNoTexCoord;
        }
        if (!FitsInt(ref.normal)) {
            return kNoNormal;
        }
    }
    return kKept;
}

void ObjReading::Count(Numbering numbering, Skip skip, bool namesOwn) {
    if (skip != kKept) {
        CountLine(skipped[numbering][skip]);
    } else if (numbering == kPerObject || namesOwn) {
        ++resolved[numbering];
    }
}

void ObjReading::AddTriangles(std::size_t count, std::vector<Face>& faces, Extras& extras, int32_t material) {
    Vertex* out;
    if (count == 3) {
        out = faces.emplace_back().corners;
    } else {
        polygon.assign(count, Vertex());
        out = polygon.data();
    }
    for (std::size_t k = 0; k < count; ++k) {
        const CornerEntries& corner = entries[k];
        std::memcpy(out[k].position, positions[corner.position].xyz, sizeof out[k].position);
        if (corner.texCoord != 0) {
            std::memcpy(out[k].texCoord, texCoords[corner.texCoord - 1].uv, sizeof out[k].texCoord);
        }
        if (corner.normal != 0) {
            const float* normal = normals[corner.normal - 1].xyz;
            out[k].normal = Vec3(normal[0], normal[1], normal[2]);
        }
    }
    if (count == 3) {
        if (readMaterials) {
            const uint32_t entry[3] = {entries[0].position, entries[1].position, entries[2].position};
            AddExtras(extras, 1, entry, material);
        }
        return;
    }
    if (!readMaterials || !coloursSeen) {
        const std::size_t before = faces.size();
        splitter.Split(polygon.data(), count, faces);
        if (readMaterials) {
            AddExtras(extras, faces.size() - before, nullptr, material);
        }
        return;
    }
    // The split depends on the positions alone: split corners that carry their own number in place of
    // a texture coordinate, and build the triangles, colours and all, from the corners so numbered.
    std::vector<Vertex> numbered(polygon);
    for (std::size_t k = 0; k < count; ++k) {
        numbered[k].texCoord[0] = static_cast<float>(k);
    }
    splitCorners.clear();
    splitter.Split(numbered.data(), count, splitCorners);
    std::vector<uint32_t> cornerEntries;
    cornerEntries.reserve(splitCorners.size() * 3);
    for (const Face& split : splitCorners) {
        Face& face = faces.emplace_back();
        for (int k = 0; k < 3; ++k) {
            const std::size_t index = static_cast<std::size_t>(split.corners[k].texCoord[0]);
            face.corners[k] = polygon[index];
            cornerEntries.push_back(entries[index].position);
        }
    }
    AddExtras(extras, splitCorners.size(), cornerEntries.data(), material);
}

// `triangles` more faces in `material`, their corners' position entries `entry[0 … 3 × triangles)`
// (null: none with a colour).
void ObjReading::AddExtras(Extras& extras, std::size_t triangles, const uint32_t* entry, int32_t material) {
    extras.materials.insert(extras.materials.end(), triangles, material);
    const std::size_t corners = triangles * 3;
    const bool colours = coloursSeen && entry != nullptr;
    if (colours && !extras.coloured) {
        bool any = false;
        for (std::size_t k = 0; k < corners && !any; ++k) {
            any = positionColours[entry[k]] != 0;
        }
        if (!any) {
            return;
        }
        extras.coloured = true;
        extras.colours.assign((extras.materials.size() - triangles) * 3, 0u);
    }
    if (!extras.coloured) {
        return;
    }
    for (std::size_t k = 0; k < corners; ++k) {
        extras.colours.push_back(colours ? positionColours[entry[k]] : 0u);
    }
}

// The face line's indices, all of which fit in int once a numbering resolves it, and its material a slot.
void ObjReading::Write(std::size_t count) {
    WriteCorners(count);
    while (readMaterials && writtenMaterials.size() < written.size()) {
        writtenMaterials.push_back(currentMaterial);
    }
}

void ObjReading::WriteCorners(std::size_t count) {
    // The common polygon in one go.
    WrittenCorner* out = readNormals || count >= 64 ? nullptr : written.Extend(count + (count != 3 ? 1 : 0));
    if (out != nullptr) {
        if (count != 3) {
            *out++ = {0, static_cast<int32_t>(count)};
        }
        for (std::size_t k = 0; k < count; ++k) {
            out[k] = {static_cast<int32_t>(refs[k].position),
                      static_cast<int32_t>(refs[k].hasTexCoord ? refs[k].texCoord : 0)};
        }
        return;
    }
    if (count != 3) {
        written.push_back({0, static_cast<int32_t>(count)});
        if (readNormals) {
            writtenNormals.push_back(0);
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        const CornerRef& ref = refs[k];
        written.push_back(
            {static_cast<int32_t>(ref.position), static_cast<int32_t>(ref.hasTexCoord ? ref.texCoord : 0)});
        if (readNormals) {
            writtenNormals.push_back(static_cast<int32_t>(ref.normal));
        }
    }
}

// The written face at `slot` into `refs`; moves `slot` past it.
std::size_t ObjReading::Unwrite(std::size_t& slot) {
    std::size_t count = 3;
    if (written[slot].position == 0) {
        count = static_cast<std::size_t>(written[slot].texCoord);
        ++slot;
    }
    if (refs.size() < count) {
        refs.resize(count);
    }
    for (std::size_t k = 0; k < count; ++k, ++slot) {
        CornerRef& ref = refs[k];
        ref.position = written[slot].position;
        ref.texCoord = written[slot].texCoord;
        ref.hasTexCoord = ref.texCoord != 0;
        ref.normal = readNormals ? writtenNormals[slot] : 0;
    }
    return count;
}

// Every face read so far built again in `numbering`, which is built from now on.
void ObjReading::Rebuild(Numbering numbering) {
    built = numbering;
    for (std::size_t i = 0; i < objectLists.size(); ++i) {
        if (!objectLists[i].first.Empty()) {
            BuildAgain(model.objects[firstObject + i].faces, objectExtras[i], objectLists[i], numbering);
        }
    }
    if (!objectFirst.Empty()) {
        BuildAgain(currentFaces, currentExtras, {objectFirst, Sizes(), objectWritten, written.size()},
                   numbering);
    }
}

void ObjReading::BuildAgain(std::vector<Face>& faces, Extras& extras, const ObjectLists& lists,
                            Numbering numbering) {
    faces.clear();
    extras = Extras();
    for (std::size_t slot = lists.written; slot < lists.writtenEnd;) {
        const int32_t material = readMaterials ? writtenMaterials[slot] : -1;
        const std::size_t count = Unwrite(slot);
        if (entries.size() < count) {
            entries.resize(count);
        }
        bool namesOwn;
        if (Resolve(count, numbering, lists.first, lists.sizes, namesOwn) == kKept) {
            AddTriangles(count, faces, extras, material);
        }
    }
}

void ObjReading::FinishObject() {
    ModelObject newObject;
    std::snprintf(newObject.name, sizeof newObject.name, "OBJECT_%d",
                  static_cast<int>(model.objects.size()) + 1);
    model.objects.push_back(std::move(newObject));
    model.objects.back().faces = std::move(currentFaces);
    // The next object's faces start with room for as many as this one had.
    currentFaces.clear();
    currentFaces.reserve(model.objects.back().faces.size());
    objectLists.push_back({objectFirst, Sizes(), objectWritten, written.size()});
    objectExtras.push_back(std::move(currentExtras));
    currentExtras = Extras();
    objectFirst = Sizes();
    objectWritten = written.size();
}

// The numbering when a file of several objects is read across the file, then how many face lines gave
// no triangle, and why, in the numbering the file was read with: "it names no position" for one
// reason, "2 name no position, 1 has fewer than three corners" for several.
void ObjReading::Report(Numbering numbering) {
    const int* counts = skipped[numbering];
    int total = 0;
    int kinds = 0;
    for (int kind = kShort; kind < kSkipKinds; ++kind) {
        total = counts[kind] > INT_MAX - total ? INT_MAX : total + counts[kind];
        kinds += counts[kind] > 0 ? 1 : 0;
    }
    model.skippedFaces = total;
    std::string text;
    const std::size_t objects = model.objects.size() - firstObject;
    if (numbering == kFileWide && objects > 1) {
        text = "indices count across the file, not per object (" + std::to_string(objects) + " objects)";
    }
    if (total > 0) {
        text += text.empty() ? "" : "; ";
        text += std::to_string(total) + " of " + std::to_string(model.faceCount) + " faces skipped:";
    }
    const char* separator = " ";
    for (int kind = kShort; kind < kSkipKinds; ++kind) {
        if (counts[kind] == 0) {
            continue;
        }
        const bool one = counts[kind] == 1;
        text += separator;
        text += kinds == 1 ? (one ? "it " : "they ") : std::to_string(counts[kind]) + " ";
        text += kSkipWords[kind][one ? 0 : 1];
        separator = ", ";
    }
    std::snprintf(model.loadWarning, sizeof model.loadWarning, "%s", text.c_str());
}

ObjModel::ObjModel() : hasTexCoords(false), skippedFaces(0), loadError(), loadWarning() {}

ObjModel::~ObjModel() {}

void ObjModel::SetLoadError(const char* reason) {
    std::snprintf(loadError, sizeof loadError, "%s", reason);
}

bool ObjModel::Load(const char* fileName) {
    const int pointsBefore = pointCount;
    const int facesBefore = faceCount;
    Model::Load(fileName);
    skippedFaces = 0;
    loadWarning[0] = '\0';
    missingFiles.clear();
    undefinedMaterials.clear();
    startsBinary = false;
    if (fileName == nullptr) {
        SetLoadError(std::strerror(EINVAL));
        return false;
    }
    RegularFile file;
    if (!file.Open(fileName)) {
        SetLoadError(file.Error());
        return false;
    }
    fileFolder = readMaterials ? FolderOf(fileName) : std::string();
    if (watch != nullptr) {
        watch->fileSize.store(file.Size(), std::memory_order_relaxed);
    }
    if (!ReadFile(file)) {
        pointCount = pointsBefore;
        faceCount = facesBefore;
        SetLoadError(watch != nullptr && watch->stop.load() ? "Loading stopped" : std::strerror(ENOMEM));
        return false;
    }
    // A failed read ends the load like the end of the file: what was read is kept, with the reason.
    SetLoadError(file.Failed() ? file.Error() : "");
    return true;
}

// Out of memory or stopped, the objects this reading added go again, so the model is as it was before
// the load; Load puts the counters back.
bool ObjModel::ReadFile(RegularFile& file) {
    const std::size_t objectsBefore = objects.size();
    const std::size_t materialsBefore = materials.size();
    const bool texCoordsBefore = hasTexCoords;
    try {
        // Not zero-filled: the reads fill it.
        std::unique_ptr<char[]> buffer(new char[kChunk]);
        TextInput in(file, buffer.get(), kChunk, watch);
        ObjReading reading(*this);
        reading.ParseLines(in);
        startsBinary = in.Binary();
        if (!in.Stopped()) {
            return true;
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(objectsBefore), objects.end());
    materials.erase(materials.begin() + static_cast<std::ptrdiff_t>(materialsBefore), materials.end());
    missingFiles.clear();
    undefinedMaterials.clear();
    hasTexCoords = texCoordsBefore;
    skippedFaces = 0;
    loadWarning[0] = '\0';
    return false;
}

// Each mtllib line's names found from the OBJ file's folder, each file read once; then one material a
// usemtl name: its first definition in the files, or a material of no colour and no map (drawn as a face
// without one) that is counted as undefined. Texture names are found from their .mtl file's folder.
void ObjModel::ReadMaterials(const std::string& folder, const std::vector<std::string>& mtllibLines,
                             const std::vector<std::string>& names) {
    MtlLibrary library;
    std::vector<std::string> read;
    const auto opens = [&](const std::string& name) {
        RegularFile probe;
        // Words joined only when they name a file as they are, not through another folder's name.
        return probe.Open(FindNamedFile(folder, name, false).c_str());
    };
    const std::atomic<bool>* stop = watch != nullptr ? &watch->stop : nullptr;
    std::vector<std::string> libraryFolders;
    for (const std::string& line : mtllibLines) {
        for (const std::string& name : SplitMtllibNames(line, opens)) {
            const std::string path = FindNamedFile(folder, name);
            if (read.size() >= kMaxMaterialFiles || std::find(read.begin(), read.end(), path) != read.end()) {
                continue;
            }
            read.push_back(path);
            if (!library.Load(path.c_str(), stop) && !(stop != nullptr && stop->load())) {
                missingFiles.emplace_back(path, library.Error());
            }
            libraryFolders.resize(library.materials.size(), FolderOf(path));
        }
    }
    std::vector<std::string> missingMaps;
    for (const std::string& name : names) {
        const int found = library.Find(name);
        Material material;
        if (found >= 0) {
            material = library.materials[static_cast<std::size_t>(found)];
            if (!material.diffuseMap.empty()) {
                material.diffuseMapPath =
                    FindNamedFile(libraryFolders[static_cast<std::size_t>(found)], material.diffuseMap);
            }
        } else {
            material.name = name;
            material.hasDiffuse = false;
            undefinedMaterials.push_back(name);
        }
        materials.push_back(std::move(material));
    }
}

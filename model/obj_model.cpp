// Reading of the model file. The format is defined by a character-at-a-time reading with fgetc, fscanf
// and fgets. Load reads the file in chunks and replays that reading over them (TextInput), reproducing
// the C library's scanning of "%f" byte for byte (float_scan.h); the tests hold the stdio reading the
// replay is checked against. Face indices are read a character at a time, so that an index past int's
// range means the same with every C library. Assumes the "C" locale, which the program never changes.
#include "model/obj_model.h"

#include "model/float_scan.h"
#include "model/polygon.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// One bounded discard reads at most 99 characters (fgets with size 100), stopping after a newline.
constexpr int kLineRead = 100;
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

// One corner of a face line: "a", "a/b", "a//c" or "a/b/c". The normal index c is read and not used.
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

    // Once the input is used up every read finds nothing, so stopping here and stopping at the stream's
    // later end-of-file indicator give the same model.
    bool AtEnd() { return pos == end && !Refill(); }
    int Get() { return Next(); }

    bool DiscardLine() {
        if (pos == end && !Refill()) {
            return false;
        }
        if (*pos == '\n') {
            ++pos;
            return true;
        }
        std::size_t left = kLineRead - 1;
        for (;;) {
            std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(end - pos), left);
            const void* newline = std::memchr(pos, '\n', n);
            if (newline != nullptr) {
                pos = static_cast<const unsigned char*>(newline) + 1;
                return true;
            }
            pos += n;
            left -= n;
            if (left == 0 || !Refill()) {
                return true;
            }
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
            watch->bytesRead.fetch_add(got, std::memory_order_relaxed);
        }
        pos = reinterpret_cast<const unsigned char*>(buffer);
        end = pos + got;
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
    bool stopped = false;
};

bool FitsInt(int64_t index) {
    return index >= INT_MIN && index <= INT_MAX;
}

// "a", "a/b", "a//c" or "a/b/c". The normal index c is read and checked only for its range.
template <class Input> bool ReadCorner(Input& in, CornerRef& corner, bool lineOnly) {
    corner.hasTexCoord = false;
    corner.normal = 0;
    if (!in.ScanIndex(corner.position, lineOnly)) {
        return false;
    }
    if (!in.Literal('/')) {
        return true;
    }
    if (in.Literal('/')) {
        return in.ScanIndex(corner.normal, lineOnly);
    }
    if (!in.ScanIndex(corner.texCoord, lineOnly)) {
        return false;
    }
    corner.hasTexCoord = true;
    return !in.Literal('/') || in.ScanIndex(corner.normal, lineOnly);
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

// Why a face line gives no triangle, in the order a face is checked.
enum Skip { kKept, kShort, kNoPosition, kNoTexCoord, kNoNormal, kSkipKinds };

const char* const kSkipWords[kSkipKinds][2] = {
    {"", ""},
    {"has fewer than three corners", "have fewer than three corners"},
    {"names no position", "name no position"},
    {"names no texture coordinate", "name no texture coordinate"},
    {"has a normal index past the range of int", "have a normal index past the range of int"},
};

// The two numberings a file may use.
enum Numbering { kPerObject, kFileWide };

// A corner by its entries: texCoord 0 for none, k + 1 for entry k.
struct CornerEntries {
    uint32_t position;
    uint32_t texCoord;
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

} // namespace

// One load's reading. Positions and texture coordinates are kept for the whole file, so that a face
// can be resolved both ways: per object (index 1 is the current object's first entry) and across the
// file (index 1 is the file's first entry; only entries read before the face count). The file is read
// per object until a face that numbering drops is kept by the file-wide one; from then on it is read
// file-wide, and the faces read before are resolved again. For that each face keeps the indices it was
// written with in its corners' normals, which the loader never fills otherwise, until the end of the
// file, when they are set to (0, 0, 0) again.
class ObjReading {
  public:
    explicit ObjReading(ObjModel& model_) : model(model_), firstObject(model_.objects.size()) {}

    template <class Input> void ParseLines(Input& in);

  private:
    struct Position {
        float xyz[3];
    };
    struct TexCoord {
        float uv[2];
    };
    // The lists' sizes the faces of a finished object saw: no entry follows a face within an object.
    struct ObjectLists {
        std::size_t positions;
        std::size_t texCoords;
    };

    // A triangle's corner with the indices it was written with in its normal.
    static Vertex StashedCorner(const Position& position, const TexCoord& texCoord, const CornerRef& ref) {
        const auto writtenPosition = static_cast<int32_t>(ref.position);
        const auto writtenTexCoord = static_cast<int32_t>(ref.hasTexCoord ? ref.texCoord : 0);
        return {{position.xyz[0], position.xyz[1], position.xyz[2]},
                {texCoord.uv[0], texCoord.uv[1]},
                Vec3(std::bit_cast<float>(writtenPosition), std::bit_cast<float>(writtenTexCoord), 0.0f)};
    }

    template <class Input> void ParseVertexLine(Input& in);
    template <class Input> void ParseFaceLine(Input& in);
    template <class Input> std::size_t ReadCorners(Input& in);
    bool AddObjectTriangle();
    Skip Resolve(std::size_t count, std::size_t firstPosition, std::size_t firstTexCoord,
                 std::vector<CornerEntries>& entries) const;
    void AddTriangles(const CornerEntries* corners, std::size_t count, std::vector<Face>& faces);
    void Stash(std::size_t firstFace, std::size_t count);
    std::size_t Unstash(const std::vector<Face>& faces, std::size_t& face);
    void SwitchToFileWide(std::size_t count);
    void ResolveAgain(std::vector<Face>& faces, const ObjectLists& lists);
    void ClearStashes();
    void FinishObject();
    void Report();

    ObjModel& model;
    const std::size_t firstObject;
    BlockList<Position> positions;
    BlockList<TexCoord> texCoords;
    // Where the current object's entries begin.
    std::size_t objectPositions = 0;
    std::size_t objectTexCoords = 0;
    std::vector<ObjectLists> objectLists;
    std::vector<Face> currentFaces;
    // The face line being read: its corners as written, then as entries of the lists.
    std::vector<CornerRef> refs;
    std::vector<CornerEntries> entries;
    std::vector<Vertex> polygon;
    PolygonSplitter splitter;
    bool fileWide = false;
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
        } else {
            in.DiscardLine();
        }
    }
    FinishObject();
    if (!fileWide) {
        ClearStashes();
    }
    Report();
}

// A number the line does not supply stays 0, so a short line still takes its place in the list and
// later indices keep pointing where the file meant them to.
template <class Input> void ObjReading::ParseVertexLine(Input& in) {
    int c = in.Get();
    if (c == ' ') {
        Position position = {};
        in.ScanPosition(position.xyz);
        in.EndLine();
        positions.push_back(position);
        CountLine(model.pointCount);
    } else if (c == 't') {
        TexCoord texCoord = {};
        in.ScanTexCoord(texCoord.uv);
        in.EndLine();
        texCoords.push_back(texCoord);
        model.hasTexCoords = true;
    } else {
        in.DiscardLine();
    }
}

// The first three corners are read as "%d" reads, white space and newlines alike; further corners only
// on the face's own line. Reading stops at the first corner that does not read.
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
        if (count == refs.size()) {
            refs.emplace_back();
        }
        if (!in.MoreOnLine() || (!in.QuickCorner(refs[count]) && !ReadCorner(in, refs[count], true))) {
            return count;
        }
    }
}

// Each corner is read in its own form. A face line counts in faceCount whatever it holds; it gives
// triangles only when at least three corners were read and each index names an entry. A corner without
// a texture index takes (0, 0). A face the per-object numbering keeps, the file-wide one keeps too.
template <class Input> void ObjReading::ParseFaceLine(Input& in) {
    const std::size_t count = ReadCorners(in);
    in.EndLine();
    CountLine(model.faceCount);
    if (count < 3) {
        CountLine(skipped[kPerObject][kShort]);
        CountLine(skipped[kFileWide][kShort]);
        return;
    }
    if (entries.size() < count) {
        entries.resize(count);
    }
    if (!fileWide) {
        if (count == 3 && AddObjectTriangle()) {
            return;
        }
        const Skip localSkip = Resolve(count, objectPositions, objectTexCoords, entries);
        if (localSkip == kKept) {
            const std::size_t firstFace = currentFaces.size();
            AddTriangles(entries.data(), count, currentFaces);
            Stash(firstFace, count);
            return;
        }
        CountLine(skipped[kPerObject][localSkip]);
    }
    const Skip wideSkip = Resolve(count, 0, 0, entries);
    if (wideSkip != kKept) {
        CountLine(skipped[kFileWide][wideSkip]);
        return;
    }
    if (!fileWide) {
        // That resolves the faces before again, through `refs` and `entries`.
        SwitchToFileWide(count);
        Resolve(count, 0, 0, entries);
    }
    AddTriangles(entries.data(), count, currentFaces);
}

// The common face, a triangle the per-object numbering keeps, resolved, built and stashed in one go;
// false leaves the face as it was to the general path.
bool ObjReading::AddObjectTriangle() {
    const int64_t positionCount = static_cast<int64_t>(positions.size() - objectPositions);
    const int64_t texCoordCount = static_cast<int64_t>(texCoords.size() - objectTexCoords);
    // Beyond these an index past int could name an entry here; the general path sees to it.
    if (positions.size() > INT_MAX || texCoords.size() > INT_MAX) {
        return false;
    }
    static constexpr TexCoord kNoTexCoord = {};
    const Position* cornerPositions[3];
    const TexCoord* cornerTexCoords[3];
    for (int k = 0; k < 3; ++k) {
        const CornerRef& ref = refs[static_cast<std::size_t>(k)];
        const int64_t position = ref.position > 0 ? static_cast<int64_t>(objectPositions) + ref.position - 1
                                                  : static_cast<int64_t>(positions.size()) + ref.position;
        if (ref.position == 0 || ref.position > positionCount || -ref.position > positionCount ||
            !FitsInt(ref.normal)) {
            return false;
        }
        cornerPositions[k] = &positions[static_cast<std::size_t>(position)];
        cornerTexCoords[k] = &kNoTexCoord;
        if (ref.hasTexCoord) {
            const int64_t texCoord = ref.texCoord > 0
                                         ? static_cast<int64_t>(objectTexCoords) + ref.texCoord - 1
                                         : static_cast<int64_t>(texCoords.size()) + ref.texCoord;
            if (ref.texCoord == 0 || ref.texCoord > texCoordCount || -ref.texCoord > texCoordCount) {
                return false;
            }
            cornerTexCoords[k] = &texCoords[static_cast<std::size_t>(texCoord)];
        }
    }
    // Built from its values, stash included, so that the face is not cleared first.
    currentFaces.push_back({{StashedCorner(*cornerPositions[0], *cornerTexCoords[0], refs[0]),
                             StashedCorner(*cornerPositions[1], *cornerTexCoords[1], refs[1]),
                             StashedCorner(*cornerPositions[2], *cornerTexCoords[2], refs[2])}});
    return true;
}

// The corners as entries of the lists numbered from the given first entries, or the first reason the
// face gives for skipping it.
Skip ObjReading::Resolve(std::size_t count, std::size_t firstPosition, std::size_t firstTexCoord,
                         std::vector<CornerEntries>& out) const {
    // Entries past these cannot be kept as CornerEntries; no file that fits in memory has them.
    if (positions.size() >= UINT32_MAX || texCoords.size() >= UINT32_MAX - 1) {
        return kNoPosition;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const CornerRef& ref = refs[k];
        const int64_t position = Locate(ref.position, firstPosition, positions.size());
        const int64_t texCoord = ref.hasTexCoord ? Locate(ref.texCoord, firstTexCoord, texCoords.size()) : -1;
        if (position < 0) {
            return kNoPosition;
        }
        if (ref.hasTexCoord && texCoord < 0) {
            return kNoTexCoord;
        }
        if (!FitsInt(ref.normal)) {
            return kNoNormal;
        }
        out[k] = {static_cast<uint32_t>(position), static_cast<uint32_t>(texCoord + 1)};
    }
    return kKept;
}

void ObjReading::AddTriangles(const CornerEntries* corners, std::size_t count, std::vector<Face>& faces) {
    Vertex* out;
    if (count == 3) {
        out = faces.emplace_back().corners;
    } else {
        polygon.assign(count, Vertex());
        out = polygon.data();
    }
    for (std::size_t k = 0; k < count; ++k) {
        std::memcpy(out[k].position, positions[corners[k].position].xyz, sizeof out[k].position);
        if (corners[k].texCoord != 0) {
            std::memcpy(out[k].texCoord, texCoords[corners[k].texCoord - 1].uv, sizeof out[k].texCoord);
        }
    }
    if (count > 3) {
        splitter.Split(polygon.data(), count, faces);
    }
}

namespace {

// A stash slot: one corner normal, holding a position and a texture index as written (0: none).
static_assert(sizeof(Vec3) == 3 * sizeof(int32_t), "a normal holds three 32-bit values");

void PutSlot(Face* faces, std::size_t slot, int64_t position, int64_t texCoord) {
    const int32_t values[3] = {static_cast<int32_t>(position), static_cast<int32_t>(texCoord), 0};
    std::memcpy(&faces[slot / 3].corners[slot % 3].normal, values, sizeof values);
}

void GetSlot(const Face* faces, std::size_t slot, int64_t& position, int64_t& texCoord) {
    int32_t values[3];
    std::memcpy(values, &faces[slot / 3].corners[slot % 3].normal, sizeof values);
    position = values[0];
    texCoord = values[1];
}

} // namespace

// The face line's indices into the normals of the triangles it gave: a triangle's three in its own
// corners; for a polygon a 0 and the count first (a position index is never 0), then the corners'
// (3 × (count − 2) slots hold count + 1).
void ObjReading::Stash(std::size_t firstFace, std::size_t count) {
    Face* faces = &currentFaces[firstFace];
    if (count == 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const int32_t values[3] = {static_cast<int32_t>(refs[k].position),
                                       static_cast<int32_t>(refs[k].hasTexCoord ? refs[k].texCoord : 0), 0};
            std::memcpy(&faces->corners[k].normal, values, sizeof values);
        }
        return;
    }
    std::size_t slot = 0;
    if (count != 3) {
        PutSlot(faces, slot++, 0, static_cast<int64_t>(count));
    }
    for (std::size_t k = 0; k < count; ++k) {
        PutSlot(faces, slot++, refs[k].position, refs[k].hasTexCoord ? refs[k].texCoord : 0);
    }
}

// The indices of the face line whose triangles begin at `face` into `refs`; moves `face` past them.
std::size_t ObjReading::Unstash(const std::vector<Face>& faces, std::size_t& face) {
    int64_t position;
    int64_t texCoord;
    GetSlot(&faces[face], 0, position, texCoord);
    const std::size_t count = position == 0 ? static_cast<std::size_t>(texCoord) : 3;
    if (refs.size() < count) {
        refs.resize(count);
    }
    std::size_t slot = position == 0 ? 1 : 0;
    for (std::size_t k = 0; k < count; ++k, ++slot) {
        GetSlot(&faces[face], slot, refs[k].position, refs[k].texCoord);
        refs[k].hasTexCoord = refs[k].texCoord != 0;
        refs[k].normal = 0;
    }
    face += count - 2;
    return count;
}

void ObjReading::SwitchToFileWide(std::size_t count) {
    fileWide = true;
    const std::vector<CornerRef> waiting(refs.begin(), refs.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t i = 0; i < objectLists.size(); ++i) {
        ResolveAgain(model.objects[firstObject + i].faces, objectLists[i]);
    }
    ResolveAgain(currentFaces, {positions.size(), texCoords.size()});
    std::copy(waiting.begin(), waiting.end(), refs.begin());
}

// Positive indices count from the file's first entry, negative ones back from the latest entry the
// face saw, as they did per object.
void ObjReading::ResolveAgain(std::vector<Face>& faces, const ObjectLists& lists) {
    std::vector<Face> stashed;
    stashed.swap(faces);
    faces.reserve(stashed.size());
    for (std::size_t face = 0; face < stashed.size();) {
        const std::size_t count = Unstash(stashed, face);
        if (entries.size() < count) {
            entries.resize(count);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const int64_t position = refs[k].position;
            const int64_t texCoord = refs[k].texCoord;
            entries[k].position = static_cast<uint32_t>(
                position > 0 ? position - 1 : static_cast<int64_t>(lists.positions) + position);
            entries[k].texCoord = static_cast<uint32_t>(
                texCoord >= 0 ? texCoord : static_cast<int64_t>(lists.texCoords) + texCoord + 1);
        }
        AddTriangles(entries.data(), count, faces);
    }
}

// A stash's third value is always 0, as the normal's z is.
void ObjReading::ClearStashes() {
    for (std::size_t i = firstObject; i < model.objects.size(); ++i) {
        for (Face& face : model.objects[i].faces) {
            for (Vertex& corner : face.corners) {
                corner.normal.x = 0.0f;
                corner.normal.y = 0.0f;
            }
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
    objectLists.push_back({positions.size(), texCoords.size()});
    objectPositions = positions.size();
    objectTexCoords = texCoords.size();
}

// How many face lines gave no triangle, and why, in the numbering the file was read with: "it names
// no position" for one reason, "2 name no position, 1 has fewer than three corners" for several.
void ObjReading::Report() {
    const int* counts = skipped[fileWide ? kFileWide : kPerObject];
    int total = 0;
    int kinds = 0;
    for (int kind = kShort; kind < kSkipKinds; ++kind) {
        total = counts[kind] > INT_MAX - total ? INT_MAX : total + counts[kind];
        kinds += counts[kind] > 0 ? 1 : 0;
    }
    model.skippedFaces = total;
    std::string text;
    if (total > 0) {
        text = std::to_string(total) + " of " + std::to_string(model.faceCount) + " faces skipped:";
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
    if (fileName == nullptr) {
        SetLoadError(std::strerror(EINVAL));
        return false;
    }
    RegularFile file;
    if (!file.Open(fileName)) {
        SetLoadError(file.Error());
        return false;
    }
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
    const bool texCoordsBefore = hasTexCoords;
    try {
        // Not zero-filled: the reads fill it.
        std::unique_ptr<char[]> buffer(new char[kChunk]);
        TextInput in(file, buffer.get(), kChunk, watch);
        ObjReading reading(*this);
        reading.ParseLines(in);
        if (!in.Stopped()) {
            return true;
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(objectsBefore), objects.end());
    hasTexCoords = texCoordsBefore;
    skippedFaces = 0;
    loadWarning[0] = '\0';
    return false;
}

// Reading of the model file. The format is defined by a character-at-a-time reading with fgetc, fscanf
// and fgets. Load reads the file in chunks and replays that reading over them (TextInput), reproducing
// the C library's scanning of "%f" byte for byte (float_scan.h); the tests hold the stdio reading the
// replay is checked against. Face indices are read a character at a time, so that an index past int's
// range means the same with every C library. Assumes the "C" locale, which the program never changes.
#include "model/obj_model.h"

#include "model/float_scan.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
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

    bool ScanIndex(int64_t& value) {
        SkipSpace();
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

template <class Input> bool ReadCorner(Input& in, CornerRef& corner) {
    if (in.QuickCorner(corner)) {
        return true;
    }
    corner.hasTexCoord = false;
    int64_t normal = 0;
    if (!in.ScanIndex(corner.position)) {
        return false;
    }
    if (!in.Literal('/')) {
        return true;
    }
    if (in.Literal('/')) {
        return in.ScanIndex(normal) && FitsInt(normal);
    }
    if (!in.ScanIndex(corner.texCoord)) {
        return false;
    }
    corner.hasTexCoord = true;
    return !in.Literal('/') || (in.ScanIndex(normal) && FitsInt(normal));
}

// 1 … n name the entries of a list, −1 … −n count back from its latest entry; anything else, and any
// number past int, names none.
template <class List> const Vertex* Entry(int64_t index, const List& list) {
    if (!FitsInt(index)) {
        return nullptr;
    }
    const int64_t size = static_cast<int64_t>(list.size());
    if (index >= 1 && index <= size) {
        return &list[static_cast<std::size_t>(index - 1)];
    }
    if (index < 0 && -index <= size) {
        return &list[static_cast<std::size_t>(size + index)];
    }
    return nullptr;
}

// The counters saturate: the overlay prints them as int.
void CountLine(int& counter) {
    if (counter < INT_MAX) {
        ++counter;
    }
}

} // namespace

ObjModel::ObjModel() : hasTexCoords(false), loadError() {}

ObjModel::~ObjModel() {}

void ObjModel::SetLoadError(const char* reason) {
    std::snprintf(loadError, sizeof loadError, "%s", reason);
}

bool ObjModel::Load(const char* fileName) {
    const int pointsBefore = pointCount;
    const int facesBefore = faceCount;
    Model::Load(fileName);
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

bool ObjModel::ReadFile(RegularFile& file) {
    // Not zero-filled: the reads fill it.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    if (!buffer) {
        return false;
    }
    const std::size_t objectsBefore = objects.size();
    const bool texCoordsBefore = hasTexCoords;
    TextInput in(file, buffer.get(), kChunk, watch);
    if (!ParseGuarded(in)) {
        return false;
    }
    if (in.Stopped()) {
        objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(objectsBefore), objects.end());
        hasTexCoords = texCoordsBefore;
        return false;
    }
    return true;
}

// Out of memory, the objects this parse added go again, so the model is as it was before the load;
// the caller puts the counters back.
template <class Input> bool ObjModel::ParseGuarded(Input& in) {
    const std::size_t objectsBefore = objects.size();
    const bool texCoordsBefore = hasTexCoords;
    try {
        ParseLines(in);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(objectsBefore), objects.end());
    ReleaseWorkLists();
    hasTexCoords = texCoordsBefore;
    return false;
}

template <class Input> void ObjModel::ParseLines(Input& in) {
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
    ReleaseWorkLists();
}

void ObjModel::ReleaseWorkLists() {
    std::vector<Vertex>().swap(positions);
    std::vector<Vertex>().swap(texCoords);
    std::vector<Face>().swap(currentFaces);
}

// A number the line does not supply stays 0, so a short line still takes its place in the list and
// later indices keep pointing where the file meant them to.
template <class Input> void ObjModel::ParseVertexLine(Input& in) {
    Vertex position;
    Vertex texCoord;
    int c = in.Get();
    if (c == ' ') {
        in.ScanPosition(position.position);
        in.DiscardLine();
        positions.push_back(position);
        CountLine(pointCount);
    } else if (c == 't') {
        in.ScanTexCoord(texCoord.texCoord);
        in.DiscardLine();
        texCoords.push_back(texCoord);
        hasTexCoords = true;
    } else {
        in.DiscardLine();
    }
}

// Each corner is read in its own form. A face line counts in faceCount whatever it holds, but its
// triangle is kept only when all three corners were read and each index names an entry of the current
// object's lists. A corner without a texture index takes (0, 0), which its position entry holds.
template <class Input> void ObjModel::ParseFaceLine(Input& in) {
    CornerRef refs[3];
    bool complete = true;
    for (CornerRef& ref : refs) {
        if (!ReadCorner(in, ref)) {
            complete = false;
            break;
        }
    }
    in.DiscardLine();
    CountLine(faceCount);
    if (!complete) {
        return;
    }
    const Vertex* corners[3];
    const Vertex* cornerTexCoords[3] = {};
    for (int k = 0; k < 3; ++k) {
        corners[k] = Entry(refs[k].position, positions);
        if (corners[k] == nullptr) {
            return;
        }
        if (refs[k].hasTexCoord) {
            cornerTexCoords[k] = Entry(refs[k].texCoord, texCoords);
            if (cornerTexCoords[k] == nullptr) {
                return;
            }
        }
    }
    Face& newFace = currentFaces.emplace_back();
    for (int k = 0; k < 3; ++k) {
        newFace.corners[k] = *corners[k];
        if (cornerTexCoords[k] != nullptr) {
            newFace.corners[k].texCoord[0] = cornerTexCoords[k]->texCoord[0];
            newFace.corners[k].texCoord[1] = cornerTexCoords[k]->texCoord[1];
        }
    }
}

void ObjModel::FinishObject() {
    ModelObject newObject;
    std::snprintf(newObject.name, sizeof newObject.name, "OBJECT_%d", static_cast<int>(objects.size()) + 1);
    objects.push_back(std::move(newObject));
    objects.back().faces = std::move(currentFaces);
    // The next object's faces start with room for as many as this one had; the position lists keep
    // their storage. ParseLines releases all three.
    currentFaces.clear();
    currentFaces.reserve(objects.back().faces.size());
    positions.clear();
    texCoords.clear();
}

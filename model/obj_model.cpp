// Reading of the model file. The format is defined by a character-at-a-time reading with fgetc, fscanf
// and fgets. Load reads the file whole and replays that reading over memory (TextInput), reproducing the
// C library's scanning of "%f" and "%d" byte for byte; StreamInput makes the real stdio calls and is the
// reference the replay is checked against. Both assume the "C" locale, which the program never changes.
#include "model/obj_model.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// One bounded discard reads at most 99 characters (fgets with size 100), stopping after a newline.
constexpr int kLineRead = 100;

// The scans return how many values they stored; a parse only compares that with the full count.
class StreamInput {
  public:
    explicit StreamInput(FILE* file_) : file(file_) {}

    bool AtEnd() const { return std::feof(file) != 0; }
    int Get() { return std::fgetc(file); }
    bool DiscardLine() { return std::fgets(strLine, kLineRead, file) != nullptr; }
    int ScanPosition(float* p) { return std::fscanf(file, "%f %f %f", &p[0], &p[1], &p[2]); }
    int ScanTexCoord(float* t) { return std::fscanf(file, "%f %f", &t[0], &t[1]); }
    int ScanIndices(int* i) { return std::fscanf(file, "%d %d %d", &i[0], &i[1], &i[2]); }
    int ScanIndexPairs(int* i) {
        return std::fscanf(file, "%d/%d %d/%d %d/%d", &i[0], &i[1], &i[2], &i[3], &i[4], &i[5]);
    }

  private:
    FILE* file;
    char strLine[256];
};

bool IsSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(int c) {
    return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
// Case-folds ASCII letters for comparison with a lower-case letter; EOF stays EOF.
int Folded(int c) {
    return c | 0x20;
}

// strtof over the characters a scan took; false when no number starts there.
bool ConvertWithLibrary(const unsigned char* first, const unsigned char* last, float& value) {
    std::string text(reinterpret_cast<const char*>(first), static_cast<std::size_t>(last - first));
    char* stop = nullptr;
    float converted = std::strtof(text.c_str(), &stop);
    if (stop == text.c_str()) {
        return false;
    }
    value = converted;
    return true;
}

// The text is [sign] digits [. digits] [e [sign] digits], as the float scan collects it. Most numbers
// in a model file have few digits and a small exponent: one correctly rounded double operation gives
// them exactly, and rounding that double to float agrees with strtof unless it lies halfway between two
// floats. Everything else goes to strtof.
bool ConvertDecimal(const unsigned char* first, const unsigned char* last, float& value) {
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const unsigned char* p = first;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p++ == '-';
    }
    uint64_t mantissa = 0;
    int significant = 0;
    int64_t exponent = 0;
    bool anyDigit = false;
    bool fraction = false;
    for (; p < last && (IsDigit(*p) || (*p == '.' && !fraction)); ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        anyDigit = true;
        int digit = *p - '0';
        if (mantissa != 0 || digit != 0) {
            if (significant == 19) {
                return ConvertWithLibrary(first, last, value);
            }
            mantissa = mantissa * 10 + static_cast<uint64_t>(digit);
            ++significant;
        }
        if (fraction) {
            --exponent;
        }
    }
    if (!anyDigit) {
        return false;
    }
    if (p < last) {
        ++p;
        bool exponentNegative = false;
        if (p < last && (*p == '-' || *p == '+')) {
            exponentNegative = *p++ == '-';
        }
        // An exponent without digits is not part of the number.
        if (p < last && IsDigit(*p)) {
            int64_t written = 0;
            for (; p < last && IsDigit(*p); ++p) {
                written = std::min<int64_t>(written * 10 + (*p - '0'), 100000);
            }
            exponent += exponentNegative ? -written : written;
        }
    }
    if (mantissa == 0) {
        value = negative ? -0.0f : 0.0f;
        return true;
    }
    if (mantissa > (uint64_t{1} << 53) || exponent < -22 || exponent > 22) {
        return ConvertWithLibrary(first, last, value);
    }
    double scaled = static_cast<double>(mantissa);
    scaled = exponent < 0 ? scaled / kPowers[-exponent] : scaled * kPowers[exponent];
    if ((std::bit_cast<uint64_t>(scaled) & 0x1FFFFFFFu) == 0x10000000u) {
        return ConvertWithLibrary(first, last, value);
    }
    float rounded = static_cast<float>(scaled);
    value = negative ? -rounded : rounded;
    return true;
}

// The stream reading replayed over a buffer. Every scan takes exactly the characters glibc's scanf takes,
// including those it consumes and does not push back when a number fails to match.
class TextInput {
  public:
    TextInput(const char* text, std::size_t size)
        : pos(reinterpret_cast<const unsigned char*>(text)), end(pos + size) {}

    // Once the buffer is used up every read finds nothing, so stopping here and stopping at the stream's
    // later end-of-file indicator give the same model.
    bool AtEnd() const { return pos == end; }
    int Get() { return pos < end ? *pos++ : EOF; }

    bool DiscardLine() {
        if (pos == end) {
            return false;
        }
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(end - pos), kLineRead - 1);
        const void* newline = std::memchr(pos, '\n', n);
        pos = newline != nullptr ? static_cast<const unsigned char*>(newline) + 1 : pos + n;
        return true;
    }

    int ScanPosition(float* p) { return ScanFloats(p, 3); }
    int ScanTexCoord(float* t) { return ScanFloats(t, 2); }

    int ScanIndices(int* i) {
        for (int k = 0; k < 3; ++k) {
            if (!ScanInt(i[k])) {
                return k;
            }
        }
        return 3;
    }

    // "%d/%d %d/%d %d/%d": the blanks add nothing to the white space each %d skips anyway.
    int ScanIndexPairs(int* i) {
        for (int k = 0; k < 6; ++k) {
            if (k % 2 == 1 && !Literal('/')) {
                return k;
            }
            if (!ScanInt(i[k])) {
                return k;
            }
        }
        return 6;
    }

  private:
    int ScanFloats(float* values, int count) {
        for (int k = 0; k < count; ++k) {
            if (!ScanFloat(values[k])) {
                return k;
            }
        }
        return count;
    }

    void SkipSpace() {
        while (pos < end && IsSpace(*pos)) {
            ++pos;
        }
    }

    int Next() { return pos < end ? *pos++ : EOF; }

    // A read character that is not taken goes back, as scanf's one-character push-back does.
    void PushBack(int c) {
        if (c != EOF) {
            --pos;
        }
    }

    bool Literal(int wanted) {
        int c = Next();
        if (c != wanted) {
            PushBack(c);
            return false;
        }
        return true;
    }

    // %d: an optional sign and decimal digits; the value is strtol's, saturated to 64 bits, then cut to
    // int the way glibc stores it.
    bool ScanInt(int& value) {
        SkipSpace();
        bool negative = false;
        if (pos < end && (*pos == '-' || *pos == '+')) {
            negative = *pos++ == '-';
        }
        const unsigned char* digits = pos;
        constexpr uint64_t kSaturated = ~uint64_t{0};
        uint64_t magnitude = 0;
        while (pos < end && IsDigit(*pos)) {
            uint64_t digit = static_cast<uint64_t>(*pos++ - '0');
            // From 10^18 on, one more digit passes 2^63 and the value saturates.
            magnitude = magnitude < 1000000000000000000u ? magnitude * 10 + digit : kSaturated;
        }
        if (pos == digits) {
            return false;
        }
        constexpr uint64_t kLimit = uint64_t{1} << 63;
        uint64_t bits;
        if (negative) {
            bits = magnitude >= kLimit ? kLimit : 0 - magnitude;
        } else {
            bits = magnitude >= kLimit ? kLimit - 1 : magnitude;
        }
        value = static_cast<int>(static_cast<uint32_t>(bits));
        return true;
    }

    // %f as glibc reads it: sign, "nan", "inf"/"infinity", hexadecimal and decimal forms. Characters are
    // taken while they can continue a number; strtof then converts what was taken and may use only a
    // prefix of it ("1e" is 1).
    bool ScanFloat(float& value) {
        SkipSpace();
        if (pos == end) {
            return false;
        }
        const unsigned char* start = pos;
        int c = *pos++;
        bool gotSign = false;
        if (c == '-' || c == '+') {
            gotSign = true;
            if (pos == end) {
                return false;
            }
            c = *pos++;
        }
        if (Folded(c) == 'n') {
            return Word("an") && ConvertWithLibrary(start, pos, value);
        }
        if (Folded(c) == 'i') {
            if (!Word("nf")) {
                return false;
            }
            if (pos < end) {
                if (Folded(*pos) == 'i') {
                    ++pos;
                    if (!Word("nity")) {
                        return false;
                    }
                }
            }
            return ConvertWithLibrary(start, pos, value);
        }

        bool hex = false;
        bool gotDigit = false;
        if (c == '0') {
            c = Next();
            if (Folded(c) == 'x') {
                hex = true;
                c = Next();
            } else {
                gotDigit = true;
            }
        }
        const int exponentChar = hex ? 'p' : 'e';
        bool gotDot = false;
        bool gotExponent = false;
        bool afterExponentChar = false;
        for (;;) {
            bool isExponentChar = false;
            if (IsDigit(c) || (hex && !gotExponent && IsHexDigit(c))) {
                gotDigit = true;
            } else if (afterExponentChar && (c == '-' || c == '+')) {
                // The exponent's sign.
            } else if (gotDigit && !gotExponent && Folded(c) == exponentChar) {
                gotExponent = true;
                gotDot = true;
                isExponentChar = true;
            } else if (!gotDot && c == '.') {
                gotDot = true;
            } else {
                PushBack(c);
                break;
            }
            afterExponentChar = isExponentChar;
            if (pos == end) {
                break;
            }
            c = *pos++;
        }
        std::size_t taken = static_cast<std::size_t>(pos - start);
        std::size_t prefix = gotSign ? 1 : 0;
        if (taken == prefix || (hex && taken == prefix + 2)) {
            return false;
        }
        return hex ? ConvertWithLibrary(start, pos, value) : ConvertDecimal(start, pos, value);
    }

    // The rest of "nan" or "inf"/"infinity"; a mismatching character is consumed, not pushed back.
    bool Word(const char* rest) {
        for (; *rest != '\0'; ++rest) {
            if (pos == end || Folded(*pos++) != *rest) {
                return false;
            }
        }
        return true;
    }

    const unsigned char* pos;
    const unsigned char* end;
};

template <class List> bool InList(int index, const List& list) {
    return index >= 1 && static_cast<std::size_t>(index) <= list.size();
}

// The whole file; the size is only a hint, since text mode may deliver fewer bytes.
std::string ReadAll(FILE* file) {
    std::size_t capacity = 1 << 16;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size > 0) {
            capacity = static_cast<std::size_t>(size) + 1;
        }
    }
    std::rewind(file);
    std::string text(capacity, '\0');
    std::size_t used = 0;
    for (;;) {
        used += std::fread(&text[used], 1, text.size() - used, file);
        if (used < text.size()) {
            break;
        }
        text.resize(text.size() * 2);
    }
    text.resize(used);
    return text;
}

} // namespace

ObjModel::ObjModel() : hasTexCoords(false) {}

ObjModel::~ObjModel() {}

bool ObjModel::Load(const char* fileName) {
    Model::Load(fileName);
    if (fileName == nullptr) {
        return false;
    }
    FILE* file = std::fopen(fileName, "r");
    if (file == nullptr) {
        return false;
    }
    std::string text = ReadAll(file);
    std::fclose(file);
    TextInput in(text.data(), text.size());
    ParseLines(in);
    return true;
}

void ObjModel::LoadText(const char* text, std::size_t size) {
    Model::Load(nullptr);
    TextInput in(text, size);
    ParseLines(in);
}

void ObjModel::LoadStream(FILE* file) {
    Model::Load(nullptr);
    StreamInput in(file);
    ParseLines(in);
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
        ++pointCount;
    } else if (c == 't') {
        in.ScanTexCoord(texCoord.texCoord);
        in.DiscardLine();
        texCoords.push_back(texCoord);
        hasTexCoords = true;
    } else {
        in.DiscardLine();
    }
}

// A face line counts in faceCount whatever it holds, but its triangle is kept only when the scan read
// every index its form asks for and each names an entry of the current object's lists.
template <class Input> void ObjModel::ParseFaceLine(Input& in) {
    int indices[6] = {};
    const bool paired = hasTexCoords;
    const int wanted = paired ? 6 : 3;
    const int read = paired ? in.ScanIndexPairs(indices) : in.ScanIndices(indices);
    in.DiscardLine();
    ++faceCount;
    if (read != wanted) {
        return;
    }
    Face newFace;
    for (int k = 0; k < 3; ++k) {
        int vertexIndex = paired ? indices[2 * k] : indices[k];
        if (!InList(vertexIndex, positions)) {
            return;
        }
        newFace.corners[k] = positions[static_cast<std::size_t>(vertexIndex) - 1];
        if (paired) {
            int coordIndex = indices[2 * k + 1];
            if (!InList(coordIndex, texCoords)) {
                return;
            }
            const Vertex& source = texCoords[static_cast<std::size_t>(coordIndex) - 1];
            newFace.corners[k].texCoord[0] = source.texCoord[0];
            newFace.corners[k].texCoord[1] = source.texCoord[1];
        }
    }
    currentFaces.push_back(newFace);
}

void ObjModel::FinishObject() {
    ModelObject newObject;
    std::snprintf(newObject.name, sizeof newObject.name, "OBJECT_%d", static_cast<int>(objects.size()) + 1);
    newObject.faces = currentFaces;
    objects.push_back(std::move(newObject));
    // The work lists keep their storage for the next object of this load; ParseLines releases it.
    positions.clear();
    texCoords.clear();
    currentFaces.clear();
}

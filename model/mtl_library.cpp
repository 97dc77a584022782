// The .mtl reader: a line at a time over the file's chunks, each line bounded, each statement by its
// keyword (case-sensitive, as exporters write them). Numbers are read with strtof in the "C" locale the
// program keeps. `d` is kept as written and `Tr` is read past: exporters disagree on Tr's sense (some
// write `Tr 1` for opaque), and the drawing makes every material opaque, so neither can make a model
// vanish.
#include "model/mtl_library.h"

#include "platform/regular_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kChunk = 64 * 1024;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Words of a line, read one after another; the rest of the line from any point.
class Words {
  public:
    explicit Words(const std::string& line_) : line(line_) { SkipBlanks(); }

    bool AtEnd() const { return pos >= line.size(); }
    std::string Next() {
        const std::size_t start = pos;
        while (pos < line.size() && !IsBlank(line[pos])) {
            ++pos;
        }
        std::string word = line.substr(start, pos - start);
        SkipBlanks();
        return word;
    }
    // The next word as a finite number, taken only when it is one.
    bool Number(float& value) {
        const std::size_t start = pos;
        const std::string word = Next();
        char* end = nullptr;
        const float read = word.empty() ? 0.0f : std::strtof(word.c_str(), &end);
        if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(read)) {
            pos = start;
            return false;
        }
        value = read;
        return true;
    }
    // What is left, blanks at its end removed.
    std::string Rest() const {
        std::size_t end = line.size();
        while (end > pos && IsBlank(line[end - 1])) {
            --end;
        }
        return line.substr(pos, end - pos);
    }

  private:
    void SkipBlanks() {
        while (pos < line.size() && IsBlank(line[pos])) {
            ++pos;
        }
    }

    const std::string& line;
    std::size_t pos = 0;
};

float Clamped(float value, float low, float high) {
    return std::min(std::max(value, low), high);
}

// `r [g b]`: one value is grey. A colour given another way (`spectral`, `xyz`) leaves it as it was.
void ReadColour(Words& words, float colour[3], bool* given = nullptr) {
    float values[3];
    int count = 0;
    while (count < 3 && words.Number(values[count])) {
        ++count;
    }
    if (count == 0) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        colour[i] = Clamped(values[count == 3 ? i : 0], 0.0f, 1.0f);
    }
    if (given != nullptr) {
        *given = true;
    }
}

// The number of arguments a map option takes; -1 for -o, -s and -t, which take one to three numbers;
// 0 for a word that is no option (the file name begins there).
int OptionArguments(const std::string& word) {
    static const struct {
        const char* name;
        int arguments;
    } kOptions[] = {{"-blendu", 1}, {"-blendv", 1}, {"-cc", 1},    {"-clamp", 1}, {"-imfchan", 1},
                    {"-texres", 1}, {"-bm", 1},     {"-boost", 1}, {"-mm", 2},    {"-type", 1},
                    {"-o", -1},     {"-s", -1},     {"-t", -1}};
    for (const auto& option : kOptions) {
        if (word == option.name) {
            return option.arguments;
        }
    }
    return 0;
}

// A map statement's file name: its options read past, then the rest of the line, spaces and all.
std::string MapName(Words& words) {
    while (!words.AtEnd()) {
        Words probe = words;
        const int arguments = OptionArguments(probe.Next());
        if (arguments == 0) {
            break;
        }
        words.Next();
        if (arguments < 0) {
            float ignored;
            for (int i = 0; i < 3 && words.Number(ignored); ++i) {
            }
        } else {
            for (int i = 0; i < arguments && !words.AtEnd(); ++i) {
                words.Next();
            }
        }
    }
    return words.Rest();
}

} // namespace

bool MtlLibrary::Load(const char* fileName, const std::atomic<bool>* stop) {
    error.clear();
    pending.clear();
    overlong = false;
    current = -1;
    RegularFile file;
    if (!file.Open(fileName)) {
        error = file.Error();
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            error = "Loading stopped";
            return false;
        }
        const std::size_t got = file.Read(buffer.get(), kChunk);
        if (got == 0) {
            break;
        }
        Feed(buffer.get(), got);
    }
    Finish();
    if (file.Failed()) {
        error = file.Error();
        return false;
    }
    return true;
}

void MtlLibrary::Parse(const char* text, std::size_t size) {
    pending.clear();
    overlong = false;
    current = -1;
    Feed(text, size);
    Finish();
}

void MtlLibrary::Feed(const char* text, std::size_t size) {
    const char* end = text + size;
    while (text < end) {
        const char* newline =
            static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
        const char* stop = newline != nullptr ? newline : end;
        const std::size_t piece = static_cast<std::size_t>(stop - text);
        if (!overlong) {
            if (pending.size() + piece > kMaxLine) {
                overlong = true;
                pending.clear();
            } else {
                pending.append(text, piece);
            }
        }
        if (newline == nullptr) {
            return;
        }
        Finish();
        text = newline + 1;
    }
}

void MtlLibrary::Finish() {
    if (!overlong) {
        Statement(pending);
    }
    pending.clear();
    overlong = false;
}

void MtlLibrary::Statement(const std::string& line) {
    Words words(line);
    if (words.AtEnd()) {
        return;
    }
    const std::string keyword = words.Next();
    if (keyword == "newmtl") {
        const std::string name = words.Rest();
        current = -1;
        if (byName.count(name) != 0) {
            return;
        }
        if (materials.size() >= kMaxMaterials) {
            ++skipped;
            return;
        }
        current = static_cast<int>(materials.size());
        materials.emplace_back();
        materials.back().name = name;
        byName.emplace(name, current);
        return;
    }
    if (current < 0) {
        return;
    }
    Material& material = materials[static_cast<std::size_t>(current)];
    float value = 0.0f;
    if (keyword == "Kd") {
        ReadColour(words, material.diffuse, &material.hasDiffuse);
    } else if (keyword == "Ka") {
        ReadColour(words, material.ambient);
    } else if (keyword == "Ks") {
        ReadColour(words, material.specular);
    } else if (keyword == "Ns") {
        if (words.Number(value)) {
            material.shininess = Clamped(value, 0.0f, 1000.0f) * 0.128f;
        }
    } else if (keyword == "d") {
        if (words.Number(value)) {
            material.dissolve = Clamped(value, 0.0f, 1.0f);
        }
    } else if (keyword == "map_Kd") {
        material.diffuseMap = MapName(words);
    }
}

int MtlLibrary::Find(const std::string& name) const {
    const auto found = byName.find(name);
    return found == byName.end() ? -1 : found->second;
}

std::vector<std::string> SplitMtllibNames(const std::string& rest,
                                          const std::function<bool(const std::string&)>& exists) {
    // At most this many words make one name, so that a long line costs a bounded number of look-ups a word.
    constexpr std::size_t kMaxWordsInName = 8;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t pos = 0; pos < rest.size();) {
        if (IsBlank(rest[pos])) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < rest.size() && !IsBlank(rest[pos])) {
            ++pos;
        }
        spans.emplace_back(start, pos);
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < spans.size();) {
        std::size_t last = std::min(spans.size(), i + kMaxWordsInName) - 1;
        for (; last > i; --last) {
            if (exists(rest.substr(spans[i].first, spans[last].second - spans[i].first))) {
                break;
            }
        }
        names.push_back(rest.substr(spans[i].first, spans[last].second - spans[i].first));
        i = last + 1;
    }
    return names;
}

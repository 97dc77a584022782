// Fuzz target: any bytes as a material file, read from a file in chunks and from memory in one piece,
// must read without a fault and give the same materials both ways; the same bytes as an mtllib line
// must split into names that are pieces of it.
#include "model/mtl_library.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file for the whole run, rewritten with each input and removed at exit.
const char* InputFile() {
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/pellucor-mtl-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        close(fd);
        path = name;
        std::atexit([] { std::remove(path.c_str()); });
    }
    return path.c_str();
}

bool Same(const Material& a, const Material& b) {
    for (int i = 0; i < 3; ++i) {
        if (a.ambient[i] != b.ambient[i] || a.diffuse[i] != b.diffuse[i] || a.specular[i] != b.specular[i]) {
            return false;
        }
    }
    return a.name == b.name && a.shininess == b.shininess && a.dissolve == b.dissolve &&
           a.diffuseMap == b.diffuseMap && a.hasDiffuse == b.hasDiffuse;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = InputFile();
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path);
        std::abort();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The file's reading turns CR LF into LF; memory is given the same.
    std::string lf;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            lf += text[i];
        }
    }
    MtlLibrary loaded, parsed;
    if (!loaded.Load(path)) {
        std::fprintf(stderr, "Load failed: %s\n", loaded.Error().c_str());
        std::abort();
    }
    parsed.Parse(lf.data(), lf.size());
    if (loaded.materials.size() != parsed.materials.size() || loaded.Skipped() != parsed.Skipped()) {
        std::abort();
    }
    for (size_t i = 0; i < loaded.materials.size(); ++i) {
        if (!Same(loaded.materials[i], parsed.materials[i]) ||
            loaded.Find(loaded.materials[i].name) > int(i)) {
            std::abort();
        }
    }
    for (const std::string& name :
         SplitMtllibNames(text, [](const std::string& s) { return s.size() % 3 == 0; })) {
        if (name.empty() || text.find(name) == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}

// Fuzz target: any bytes, loaded twice into one model (so the second load starts from what the first
// left; the second with normals read), must load without a fault and give the same model both ways: from a
// file through Load (the chunked reading and the parse together) and through the tests' stdio reading.
// Read with materials too, the same bytes give the same triangles, a material's faces in runs.
#include "model_compare.h"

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
        char name[] = "/tmp/pellucor-fuzz-XXXXXX";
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

void Check(const ObjModel& a, const StdioObjModel& b, const char* what) {
    std::string difference = modeltest::Difference(a, b);
    if (!difference.empty()) {
        std::fprintf(stderr, "%s differ: %s\n", what, difference.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = InputFile();
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path);
        std::abort();
    }
    ObjModel loaded;
    StdioObjModel stream;
    for (int pass = 0; pass < 2; ++pass) {
        loaded.SetReadNormals(pass == 1);
        stream.SetReadNormals(pass == 1);
        if (!loaded.Load(path)) {
            std::fprintf(stderr, "Load failed: %s\n", loaded.LoadError());
            std::abort();
        }
        modeltest::LoadThroughStream(stream, data, size);
    }
    Check(loaded, stream, "file and stream readings");
    ObjModel plain, materials;
    materials.SetReadMaterials(true);
    if (!plain.Load(path) || !materials.Load(path) || plain.objects.size() != materials.objects.size()) {
        std::abort();
    }
    for (size_t o = 0; o < plain.objects.size(); ++o) {
        const ModelObject& object = materials.objects[o];
        if (object.faces.size() != plain.objects[o].faces.size() ||
            (!object.colours.empty() && object.colours.size() != 3 * object.faces.size())) {
            std::abort();
        }
        for (size_t r = 0; r < object.runs.size(); ++r) {
            const size_t end = r + 1 < object.runs.size() ? object.runs[r + 1].first : object.faces.size();
            if (object.runs[r].first >= end || object.runs[r].material >= int(materials.materials.size())) {
                std::abort();
            }
        }
    }
    return 0;
}

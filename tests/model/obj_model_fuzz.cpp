// Fuzz target: any bytes, loaded twice into one model (so the second load starts from what the first
// left), must load without a fault and give the same model through memory as through a stdio stream.
#include "model_compare.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjModel text;
    ObjModel stream;
    for (int pass = 0; pass < 2; ++pass) {
        text.LoadText(reinterpret_cast<const char*>(data), size);
        modeltest::LoadThroughStream(stream, data, size);
    }
    std::string difference = modeltest::Difference(text, stream);
    if (!difference.empty()) {
        std::fprintf(stderr, "memory and stream readings differ: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}

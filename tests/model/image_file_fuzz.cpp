// Fuzz target: any bytes as a texture file must be measured, decoded and halved without a fault, a
// decoded image exactly the size its header claims and within the bounds.
#include "model/image_file.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    int width = 0, height = 0;
    std::string error;
    const bool measured = imagefile::Measure(bytes, width, height, error);
    MaterialImage image;
    if (imagefile::Decode(bytes, image, error)) {
        if (!measured || image.width != width || image.height != height ||
            image.rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 ||
            static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > imagefile::kMaxPixels) {
            std::abort();
        }
        imagefile::Halve(image, 2);
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}

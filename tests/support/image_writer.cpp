// stb_image_write's writers to a function, gathered into a string.
#include "tests/support/image_writer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace testx {

// Both functions share one pixel layout, tightly packed rows of R, G, B, A bytes, so Checker's
// result can go straight in as `rgba`, given the same width and height.
std::string EncodedImage(ImageFormat format, int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::string out;
    // Without captures the lambda converts to the plain function pointer the writers take, so the
    // string travels through `context`. It appends because a writer may deliver its file in
    // several pieces.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    switch (format) {
    case ImageFormat::Png:
        // Only the PNG writer takes a row stride: 5 pixels make 20 bytes.
        stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
        break;
    case ImageFormat::Jpeg:
        // Even at quality 100 JPEG is lossy and stores no alpha.
        stbi_write_jpg_to_func(append, &out, width, height, 4, rgba.data(), 100);
        break;
    case ImageFormat::Bmp:
        stbi_write_bmp_to_func(append, &out, width, height, 4, rgba.data());
        break;
    case ImageFormat::Tga:
        stbi_write_tga_to_func(append, &out, width, height, 4, rgba.data());
        break;
    }
    return out;
}

std::vector<std::uint8_t> Checker(int width, int height, int cell, std::uint32_t a, std::uint32_t b) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With `cell` 2, pixel (2, 0) gives 1 + 0, odd, so `b`; (2, 2) gives 1 + 1, so `a`.
            // `cell` must not be zero.
            const std::uint32_t c = ((x / cell + y / cell) % 2 == 0) ? a : b;
            rgba.push_back(static_cast<std::uint8_t>(c >> 16));
            rgba.push_back(static_cast<std::uint8_t>(c >> 8));
            rgba.push_back(static_cast<std::uint8_t>(c));
            rgba.push_back(255);
        }
    }
    return rgba;
}

} // namespace testx

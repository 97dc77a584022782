// The images' decoding through stb_image (Debian's libstb-dev, header-only, the same on both builds),
// with only the four formats a model's textures come in compiled in, from memory only, and its own
// bound on a side; the file reading and the halving are ours.
#include "model/image_file.h"

#include "platform/regular_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

// stb_image 2.27 builds a JPEG Huffman table from a count of codes it does not check, and more than 256
// write past the table. Every table of every define-Huffman-table segment the decoder could read is
// checked first: each FF C4 in the file starts one (a marker is always FF and its code, entropy-coded
// data stuffs its FF bytes), read as the decoder reads it, bytes past the end taken as 0. The work is
// capped at a few passes over the file; past it the file counts as broken.
bool HuffmanTablesFit(const std::vector<std::uint8_t>& bytes) {
    // The decoder takes a file for a JPEG when it starts with FF, any further FF bytes, then D8.
    std::size_t start = 0;
    while (start < bytes.size() && bytes[start] == 0xFF) {
        ++start;
    }
    if (start == 0 || start >= bytes.size() || bytes[start] != 0xD8) {
        return true;
    }
    const auto at = [&](std::size_t i) -> unsigned { return i < bytes.size() ? bytes[i] : 0u; };
    std::uint64_t work = 0;
    const std::uint64_t workCap = std::uint64_t{4} * bytes.size() + 4096;
    for (std::size_t p = 0; p + 1 < bytes.size(); ++p) {
        if (bytes[p] != 0xFF || bytes[p + 1] != 0xC4) {
            continue;
        }
        std::size_t i = p + 2;
        long length = static_cast<long>(at(i) << 8 | at(i + 1)) - 2;
        i += 2;
        while (length > 0) {
            unsigned codes = 0;
            for (int k = 0; k < 16; ++k) {
                codes += at(i + 1 + static_cast<std::size_t>(k));
            }
            if (codes > 256) {
                return false;
            }
            i += 17 + codes;
            length -= 17 + static_cast<long>(codes);
            work += 17 + codes;
            if (work > workCap) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

namespace imagefile {

static_assert(kMaxSide == STBI_MAX_DIMENSIONS, "the decoder's bound on a side is ours");

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    RegularFile file;
    if (!file.Open(path.c_str())) {
        error = file.Error();
        return false;
    }
    if (file.Size() > kMaxFileBytes) {
        error = "Larger than 64 MiB, too large for a texture";
        return false;
    }
    if (file.Size() == 0) {
        error = "Empty file";
        return false;
    }
    bytes.assign(static_cast<std::size_t>(file.Size()), 0);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t read =
            file.ReadBytes(reinterpret_cast<char*>(bytes.data()) + got, bytes.size() - got);
        if (read == 0) {
            break;
        }
        got += read;
    }
    if (got == bytes.size()) {
        // The end: a file that grew since it was opened says so here.
        char probe;
        file.ReadBytes(&probe, 1);
    }
    if (file.Failed() || got != bytes.size()) {
        error = file.Failed() ? file.Error() : "The file shrank while it was read";
        return false;
    }
    return true;
}

bool Measure(const std::vector<std::uint8_t>& bytes, int& width, int& height, std::string& error) {
    int channels = 0;
    if (!HuffmanTablesFit(bytes)) {
        error = "The image does not decode (corrupt JPEG)";
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) {
        error = "Not a PNG, JPEG, BMP or TGA image";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels) {
        error = "Image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels, too large";
        return false;
    }
    return true;
}

bool Decode(const std::vector<std::uint8_t>& bytes, MaterialImage& image, std::string& error) {
    int width = 0, height = 0, channels = 0;
    if (!Measure(bytes, width, height, error)) {
        return false;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels || width <= 0 || height <= 0) {
        const char* reason = stbi_failure_reason();
        error = std::string("The image does not decode (") + (reason ? reason : "unknown fault") + ")";
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    image.width = width;
    image.height = height;
    image.rgba.resize(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.rgba.data() + row * static_cast<std::size_t>(height - 1 - y),
                    pixels.get() + row * static_cast<std::size_t>(y), row);
    }
    return true;
}

int NearestPowerOfTwo(int side) {
    int power = 1;
    // Up to the next power when the side is nearer to it than to the one below (by ratio).
    while (power<kMaxPowerOfTwo&& static_cast<long long>(side) * side> 2LL * power * power) {
        power *= 2;
    }
    return power;
}

void ToPowersOfTwo(MaterialImage& image) {
    const int w = NearestPowerOfTwo(image.width), h = NearestPowerOfTwo(image.height);
    if (w == image.width && h == image.height) {
        return;
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const auto at = [&](int x, int y, int c) -> float {
        return image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(x)) *
                              4 +
                          static_cast<std::size_t>(c)];
    };
    for (int y = 0; y < h; ++y) {
        // The source point under the middle of the pixel, its neighbours and weights.
        const float sy = std::max(
            0.0f,
            (static_cast<float>(y) + 0.5f) * static_cast<float>(image.height) / static_cast<float>(h) - 0.5f);
        const int y0 = std::min(static_cast<int>(sy), image.height - 1),
                  y1 = std::min(y0 + 1, image.height - 1);
        const float fy = sy - static_cast<float>(y0);
        for (int x = 0; x < w; ++x) {
            const float sx = std::max(0.0f, (static_cast<float>(x) + 0.5f) * static_cast<float>(image.width) /
                                                    static_cast<float>(w) -
                                                0.5f);
            const int x0 = std::min(static_cast<int>(sx), image.width - 1),
                      x1 = std::min(x0 + 1, image.width - 1);
            const float fx = sx - static_cast<float>(x0);
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx;
                const float bottom = at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx;
                out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(x)) *
                        4 +
                    static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(top * (1 - fy) + bottom * fy + 0.5f);
            }
        }
    }
    image.width = w;
    image.height = h;
    image.rgba.swap(out);
}

void Halve(MaterialImage& image, int times) {
    for (int t = 0; t < times && (image.width > 1 || image.height > 1); ++t) {
        const int w = image.width > 1 ? image.width / 2 : 1;
        const int h = image.height > 1 ? image.height / 2 : 1;
        const int sx = image.width > 1 ? 2 : 1;
        const int sy = image.height > 1 ? 2 : 1;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 4; ++c) {
                    unsigned sum = 0;
                    for (int dy = 0; dy < sy; ++dy) {
                        for (int dx = 0; dx < sx; ++dx) {
                            const std::size_t at = (static_cast<std::size_t>(y * sy + dy) *
                                                        static_cast<std::size_t>(image.width) +
                                                    static_cast<std::size_t>(x * sx + dx)) *
                                                       4 +
                                                   static_cast<std::size_t>(c);
                            sum += image.rgba[at];
                        }
                    }
                    out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                         static_cast<std::size_t>(x)) *
                            4 +
                        static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>(sum / static_cast<unsigned>(sx * sy));
                }
            }
        }
        image.width = w;
        image.height = h;
        image.rgba.swap(out);
    }
}

} // namespace imagefile

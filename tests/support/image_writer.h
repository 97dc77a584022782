// Pictures for the texture tests, written by stb_image_write (libstb-dev) in the four formats the
// program reads, into memory; and the checker pattern the fixtures use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testx {

enum class ImageFormat { Png, Jpeg, Bmp, Tga };

// `rgba` holds `width` x `height` pixels, top row first, four bytes each.
std::string EncodedImage(ImageFormat format, int width, int height, const std::vector<std::uint8_t>& rgba);
// Squares of `cell` pixels in turn `a` and `b` (0xRRGGBB, opaque), the top left one `a`.
std::vector<std::uint8_t> Checker(int width, int height, int cell, std::uint32_t a, std::uint32_t b);

} // namespace testx

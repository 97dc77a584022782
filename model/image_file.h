// Texture images from files: PNG, JPEG, BMP and TGA, decoded to RGBA, bounded before and while
// decoding (the file's size and kind, the size the header claims), and halved down to a pixel count
// on request. Knows nothing of OpenGL; the model's set of images and its memory budget are in
// material_images.h.
#pragma once

#include "model/material.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imagefile {

// A file larger than this is not read; a side longer than this or more pixels than this (256 MiB as
// RGBA) are refused from the header, before any decoding.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{64} << 20;
constexpr int kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = std::uint64_t{64} << 20;

// A regular file's bytes, at most kMaxFileBytes; false with `error` set otherwise.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
// The size a header claims; false with `error` set for what is no image of the four kinds or is too large.
bool Measure(const std::vector<std::uint8_t>& bytes, int& width, int& height, std::string& error);
// Decodes into `image` (RGBA, bottom row first); false with `error` set when it does not decode.
bool Decode(const std::vector<std::uint8_t>& bytes, MaterialImage& image, std::string& error);
// Halves `image` (box filter, rounding sides down, at least 1) `times` times.
void Halve(MaterialImage& image, int times);
// The power of two nearest `side` (in its logarithm), at most kMaxPowerOfTwo.
constexpr int kMaxPowerOfTwo = 8192;
int NearestPowerOfTwo(int side);
// Resamples `image` (bilinearly) to the nearest powers of two, as OpenGL 1.1 takes a texture. Ours,
// not GLU's: this system's gluScaleImage leaves rows of zeros when only one side changes.
void ToPowersOfTwo(MaterialImage& image);

} // namespace imagefile

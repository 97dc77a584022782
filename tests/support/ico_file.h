// Reads the pictures of an .ico file (24- and 32-bit BMP entries, the kind our icon generator writes),
// so that tests can compare them with what a window shows as its icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ico {

// One picture as ARGB rows from the top left; a transparent pixel is 0.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// Only whether a pixel shows counts, not the colour that a transparent one hides.
inline uint32_t Visible(uint32_t argb) {
    return (argb & 0xff000000u) ? argb : 0;
}

// The file's pictures in file order; false (and nothing) for a missing file or any other kind of entry.
bool Read(const std::string& path, std::vector<Picture>& pictures);

} // namespace ico

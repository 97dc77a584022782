// Reads the pictures of an .ico file (24- and 32-bit BMP entries and PNG ones, the kinds our icon
// generator writes), so that tests can compare them with what a window shows as its icon.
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

// The file's bitmap pictures in file order; false (and nothing) for a missing file or any other kind
// of entry. Entries stored as PNG files are not pictures here (the Linux layer does not show them):
// their bytes go to `pngs` when it is given.
bool Read(const std::string& path, std::vector<Picture>& pictures, std::vector<std::string>* pngs = nullptr);

} // namespace ico

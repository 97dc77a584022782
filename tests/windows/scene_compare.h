// Compares two screenshots of the demo's 800 x 600 client area: the scene pixel by pixel, the coloured map
// regions in the same places, and the overlay's text lines on the same baselines and of the same widths.
// Glyph shapes are not compared, since the two builds rasterise the font through different font engines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scene {

// 0xRRGGBB pixels, row by row from the top left.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

enum Shade { Black, Red, Green, Blue, Purple, Yellow, Other };
// The nearest of the map's and the overlay's flat colours (a region's ground at full brightness or at
// --shade's), or Other (shaded model pixels, grey, white).
Shade Classify(uint32_t rgb);

// Share of the pixels outside the overlay's corner whose Shade agrees; and per region colour its share of
// the first image.
struct RegionMatch {
    double agreement = 0;
    double share[5] = {}; // indexed by Shade Black..Purple
};
RegionMatch CompareRegions(const Image& a, const Image& b);

// Text pixels per row of the overlay's corner. Text pixels are overlay-coloured pixels that stand out from
// the colour around them (text in a region's own colour cannot be seen, in either build).
std::vector<int> TextRows(const Image& image);
// Rows (from the top) where a line of overlay text has its glyphs' bottom edge: rows with many text pixels
// and under them for a few rows only the descenders'.
std::vector<int> TextBaselines(const Image& image);
// How the text rows of `b` line up with those of `a` around the line whose bottom row is `baseline` in `a`:
// the vertical shift that fits best, and the share of `a`'s text pixels there that `b` matches with it.
struct LineMatch {
    int shift = 0;
    double overlap = 0;
};
LineMatch MatchLine(const Image& a, const Image& b, int baseline);
// Leftmost column of the overlay's corner with a glyph stem's worth of text pixels, or -1.
int TextLeftEdge(const Image& image);

// Pixels outside the overlay's corner whose colours differ by more than `tolerance` in some channel.
int SceneDifferences(const Image& a, const Image& b, int tolerance);
// True when every pixel outside the overlay's text is black: the scene has been panned away.
bool SceneGone(const Image& image);
// How wide each of the overlay's seven lines is printed on a picture whose scene is gone: from its
// leftmost to its rightmost lit pixel in the rows above its baseline, where no other line's descenders
// reach; 0 for a line with none.
std::vector<int> LineWidths(const Image& image);

// Writes a binary PPM, for looking at a failed comparison.
bool SavePpm(const Image& image, const std::string& path);

} // namespace scene

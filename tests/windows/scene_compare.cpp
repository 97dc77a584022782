#include "tests/windows/scene_compare.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>

namespace scene {
namespace {

// The overlay's seven lines start at (20, 20) and stay well inside this corner.
constexpr int overlayRight = 360;
constexpr int overlayBottom = 150;
// Half the side of the square whose commonest colour counts as the background around a pixel; wide
// enough that bold 16-pixel glyph strokes stay a minority in it.
constexpr int around = 6;
// A 16-pixel line's rows around its glyphs' bottom row, and how far MatchLine looks for it.
constexpr int lineAbove = 13;
constexpr int lineBelow = 3;
// In rows, up or down; well below the 16-row line advance, so a line is not matched with its
// neighbour.
constexpr int maxShift = 4;
// The box that the overlay's text stays inside. The scene pans away towards the top left, so once nothing
// is left outside the box, nothing is left inside it either.
constexpr int textLeft = 20, textTop = 20, textRight = 320, textBottom = 140;
// The overlay's lines: the first top, the line advance, and the rows above a baseline that its capitals
// fill.
constexpr int firstLineTop = 20;
constexpr int lineAdvance = 16;
constexpr int lineCount = 7;
constexpr int capitalRows = 11;

struct Flat {
    Shade shade;
    int r, g, b;
};
// The regions' ground also at the 60 % that --shade draws it at.
constexpr Flat flats[] = {
    {Black, 0, 0, 0},      {Red, 255, 0, 0}, {Green, 0, 255, 0}, {Blue, 0, 0, 255}, {Purple, 128, 0, 128},
    {Yellow, 255, 255, 0}, {Red, 153, 0, 0}, {Green, 0, 153, 0}, {Blue, 0, 0, 153}, {Purple, 77, 0, 77},
};

// Red and green are also map region colours, so passing this test only makes a pixel a candidate;
// TextMask decides by its surroundings.
bool IsTextShade(Shade s) {
    return s == Red || s == Green || s == Yellow;
}

// Per pixel of the overlay corner: true where an overlay-coloured pixel differs from its surroundings.
std::vector<bool> TextMask(const Image& image) {
    const int w = std::min(image.width, overlayRight);
    const int h = std::min(image.height, overlayBottom);
    std::vector<Shade> shades(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            shades[static_cast<size_t>(y) * w + x] = Classify(image.At(x, y));
        }
    }
    // Summed-area tables, one per shade, for the commonest shade of each square.
    std::vector<std::array<int, Other + 1>> sums(static_cast<size_t>(w + 1) * (h + 1));
    // Each cell holds the shade counts of all pixels above and left of it. Row 0 and column 0 stay
    // zero, so the sums need no special case at the image's edge.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto& cell = sums[static_cast<size_t>(y + 1) * (w + 1) + x + 1];
            const auto& up = sums[static_cast<size_t>(y) * (w + 1) + x + 1];
            const auto& left = sums[static_cast<size_t>(y + 1) * (w + 1) + x];
            const auto& diagonal = sums[static_cast<size_t>(y) * (w + 1) + x];
            for (int s = 0; s <= Other; ++s) {
                // The area above and the area to the left both contain the diagonal one, which is
                // therefore taken off once.
                cell[s] = up[s] + left[s] - diagonal[s];
            }
            cell[shades[static_cast<size_t>(y) * w + x]] += 1;
        }
    }
    std::vector<bool> mask(shades.size(), false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Shade s = shades[static_cast<size_t>(y) * w + x];
            if (!IsTextShade(s)) {
                continue;
            }
            // Half-open bounds, clipped to the corner: 13 x 13 pixels in the middle, but only 7 x
            // 7 around pixel (0, 0).
            const int x0 = std::max(0, x - around), x1 = std::min(w, x + around + 1);
            const int y0 = std::max(0, y - around), y1 = std::min(h, y + around + 1);
            int best = 0, bestCount = -1;
            for (int k = 0; k <= Other; ++k) {
                const int count = sums[static_cast<size_t>(y1) * (w + 1) + x1][k] -
                                  sums[static_cast<size_t>(y0) * (w + 1) + x1][k] -
                                  sums[static_cast<size_t>(y1) * (w + 1) + x0][k] +
                                  sums[static_cast<size_t>(y0) * (w + 1) + x0][k];
                // On a tie the shade that comes first in the enum stays the background: with as
                // many red as green pixels, green counts as text and red does not.
                if (count > bestCount) {
                    best = k;
                    bestCount = count;
                }
            }
            mask[static_cast<size_t>(y) * w + x] = best != s;
        }
    }
    return mask;
}

} // namespace

Shade Classify(uint32_t rgb) {
    const int r = rgb >> 16 & 0xff, g = rgb >> 8 & 0xff, b = rgb & 0xff;
    for (const Flat& flat : flats) {
        // The ranges of the flat colours do not overlap, so the table's order does not matter.
        // 0xFF1800 is still Red (green is 24), 0xFF1900 is Other.
        if (std::abs(r - flat.r) <= 24 && std::abs(g - flat.g) <= 24 && std::abs(b - flat.b) <= 24) {
            return flat.shade;
        }
    }
    return Other;
}

RegionMatch CompareRegions(const Image& a, const Image& b) {
    RegionMatch match;
    // Pictures that cannot be compared give zero agreement, and so fail any positive threshold.
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) {
        return match;
    }
    long same = 0, counted = 0;
    long shares[5] = {};
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (x < overlayRight && y < overlayBottom) {
                continue;
            }
            const Shade sa = Classify(a.At(x, y));
            same += sa == Classify(b.At(x, y));
            // Relies on the enum listing the region colours first. Yellow and Other count towards
            // the agreement only, so the shares need not add up to 1.
            if (sa <= Purple) {
                ++shares[sa];
            }
            ++counted;
        }
    }
    // For 800 x 600 pictures the divisor is 480000 - 360 * 150 = 426000.
    match.agreement = static_cast<double>(same) / counted;
    for (int s = 0; s <= Purple; ++s) {
        match.share[s] = static_cast<double>(shares[s]) / counted;
    }
    return match;
}

std::vector<int> TextRows(const Image& image) {
    const std::vector<bool> mask = TextMask(image);
    const int w = std::min(image.width, overlayRight);
    const int h = std::min(image.height, overlayBottom);
    std::vector<int> rows(h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rows[y] += mask[static_cast<size_t>(y) * w + x];
        }
    }
    return rows;
}

std::vector<int> TextBaselines(const Image& image) {
    const std::vector<int> rows = TextRows(image);
    // A glyph row's bottom: many text pixels, and under it for a few rows at most the descenders'.
    std::vector<int> baselines;
    // Written as y + 3 because size() - 3 would wrap around for a picture of fewer than three
    // rows.
    for (size_t y = 0; y + 3 < rows.size(); ++y) {
        // A row of 30 text pixels qualifies when each of the next three has at most 10; the
        // minimum of 10 keeps stray pixels and blank rows out.
        if (rows[y] >= 10 && rows[y + 1] * 3 <= rows[y] && rows[y + 2] * 3 <= rows[y] &&
            rows[y + 3] * 3 <= rows[y]) {
            baselines.push_back(static_cast<int>(y));
        }
    }
    return baselines;
}

LineMatch MatchLine(const Image& a, const Image& b, int baseline) {
    const std::vector<int> rowsA = TextRows(a), rowsB = TextRows(b);
    // Rows outside the corner count as empty, since the window and its shift may reach past either
    // end.
    auto row = [](const std::vector<int>& rows, int y) {
        return y >= 0 && y < static_cast<int>(rows.size()) ? rows[y] : 0;
    };
    LineMatch best;
    long mass = 0;
    for (int y = baseline - lineAbove; y <= baseline + lineBelow; ++y) {
        mass += row(rowsA, y);
    }
    // With no text in `a` around the baseline the loop is skipped, which avoids dividing by zero
    // and leaves shift and overlap at 0.
    for (int shift = -maxShift; shift <= maxShift && mass > 0; ++shift) {
        long common = 0;
        for (int y = baseline - lineAbove; y <= baseline + lineBelow; ++y) {
            // Rows of 30 and 20 in `a` against 25 and 40 in `b` share 25 + 20 of 50, an overlap of
            // 0.9. Surplus text in `b` costs nothing.
            common += std::min(row(rowsA, y), row(rowsB, y + shift));
        }
        const double overlap = static_cast<double>(common) / mass;
        // Among equal overlaps the first tried wins, that is the one furthest up.
        if (overlap > best.overlap) {
            best.overlap = overlap;
            best.shift = shift;
        }
    }
    return best;
}

int TextLeftEdge(const Image& image) {
    const std::vector<bool> mask = TextMask(image);
    const int w = std::min(image.width, overlayRight);
    const int h = std::min(image.height, overlayBottom);
    // A column of glyph stems, not the odd pixel where region corners meet.
    for (int x = 0; x < w; ++x) {
        int count = 0;
        for (int y = 0; y < h; ++y) {
            count += mask[static_cast<size_t>(y) * w + x];
        }
        // The count runs over the whole column, so the pixels may come from several lines.
        if (count >= 8) {
            return x;
        }
    }
    return -1;
}

int SceneDifferences(const Image& a, const Image& b, int tolerance) {
    // Pictures of different sizes count as differing in every pixel of `a`.
    if (a.width != b.width || a.height != b.height) {
        return a.width * a.height;
    }
    int count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (x < overlayRight && y < overlayBottom) {
                continue;
            }
            const uint32_t pa = a.At(x, y), pb = b.At(x, y);
            for (int shift : {16, 8, 0}) {
                if (std::abs(static_cast<int>(pa >> shift & 0xff) - static_cast<int>(pb >> shift & 0xff)) >
                    tolerance) {
                    ++count;
                    // One channel is enough; leaving here counts the pixel once.
                    break;
                }
            }
        }
    }
    return count;
}

bool SceneGone(const Image& image) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool text = x >= textLeft && x < textRight && y >= textTop && y < textBottom;
            // Exact, unlike Classify: even 0x000001 means that the scene is still there.
            if (!text && image.At(x, y) != 0) {
                return false;
            }
        }
    }
    // An empty picture passes the loops untouched and must not count as a black one.
    return !image.pixels.empty();
}

std::vector<int> LineWidths(const Image& image) {
    const int w = std::min(image.width, overlayRight);
    const int h = std::min(image.height, overlayBottom);
    std::vector<int> widths;
    for (int line = 0; line < lineCount; ++line) {
        // The first row below the capitals: 36 for the first line, whose rows 25 to 35 are read,
        // and 132 for the last.
        const int baseline = firstLineTop + (line + 1) * lineAdvance;
        int left = w, right = -1;
        for (int y = std::max(0, baseline - capitalRows); y < std::min(h, baseline); ++y) {
            for (int x = 0; x < w; ++x) {
                if (image.At(x, y) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        // Both ends are included: columns 20 to 119 give 100.
        widths.push_back(right < 0 ? 0 : right - left + 1);
    }
    return widths;
}

bool SavePpm(const Image& image, const std::string& path) {
    // Binary mode, since text mode on Windows would expand every byte of value 10 and shift the
    // pixels after it.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    for (uint32_t p : image.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    // Buffered bytes may be written only now, so closing can still fail.
    return std::fclose(file) == 0;
}

} // namespace scene

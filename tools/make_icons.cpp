// Draws the program's icon, a light-blue cube seen corner-on from above. Writes the icon file of both
// builds (32, 16, 48 and 256 px with alpha; the largest as PNG, the others as bitmaps with a
// transparency mask), or the installed desktop icons as PNG files in a hicolor tree (16 to 256 px).
// Up to 32 px a pixel is opaque or clear, so the small pictures that the window class shows keep their
// one-bit shape; larger ones have smooth edges. Each size is the same picture in both outputs.
// Usage: make_icons [output.ico]   (default resources/pellucor.ico)
//        make_icons --hicolor <folder>   (writes <folder>/<n>x<n>/apps/pellucor.png)
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Point {
    double x, y;
};

struct Rgb {
    double r, g, b;
};

const Rgb kTop = {0xD6, 0xEC, 0xFF};   // pale top face
const Rgb kLeft = {0x5B, 0x9B, 0xE6};  // medium blue, lit side
const Rgb kRight = {0x4A, 0x6C, 0x94}; // darker grey-blue, shaded side
const Rgb kEdge = {0xF0, 0xF8, 0xFF};  // lighter edges

bool Inside(const std::vector<Point>& polygon, Point p) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

double DistanceToSegment(Point p, Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// One picture, rows from the top: colours, the one-bit transparency mask of the icon file (true =
// transparent) and the share of each pixel that the cube covers.
struct Picture {
    int size;
    std::vector<Rgb> colour;
    std::vector<bool> clear;
    std::vector<double> coverage;
};

Picture Draw(int size) {
    // The cube's silhouette is a regular hexagon; its near corner sits at the centre.
    double c = size / 2.0;
    double r = size / 2.0 - 0.5;
    double w = r * std::cos(M_PI / 6);
    Point top = {c, c - r}, upperLeft = {c - w, c - r / 2}, upperRight = {c + w, c - r / 2};
    Point lowerLeft = {c - w, c + r / 2}, lowerRight = {c + w, c + r / 2}, bottom = {c, c + r};
    Point centre = {c, c};
    std::vector<Point> topFace = {top, upperRight, centre, upperLeft};
    std::vector<Point> leftFace = {upperLeft, centre, bottom, lowerLeft};
    std::vector<Point> rightFace = {centre, upperRight, lowerRight, bottom};
    Point edges[][2] = {{top, upperRight},   {upperRight, lowerRight}, {lowerRight, bottom},
                        {bottom, lowerLeft}, {lowerLeft, upperLeft},   {upperLeft, top},
                        {centre, upperLeft}, {centre, upperRight},     {centre, bottom}};
    // Edges grow more slowly than the cube, so that large icons keep thin lines.
    double edgeHalfWidth = size < 32 ? 0.45 : 0.7 * std::sqrt(size / 32.0);

    Picture picture{size, std::vector<Rgb>(size * size), std::vector<bool>(size * size),
                    std::vector<double>(size * size)};
    const int samples = 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgb sum = {0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    Point p = {x + (sx + 0.5) / samples, y + (sy + 0.5) / samples};
                    const Rgb* face = Inside(topFace, p)     ? &kTop
                                      : Inside(leftFace, p)  ? &kLeft
                                      : Inside(rightFace, p) ? &kRight
                                                             : nullptr;
                    if (!face) {
                        continue;
                    }
                    for (const auto& edge : edges) {
                        if (DistanceToSegment(p, edge[0], edge[1]) <= edgeHalfWidth) {
                            face = &kEdge;
                            break;
                        }
                    }
                    sum.r += face->r;
                    sum.g += face->g;
                    sum.b += face->b;
                    ++covered;
                }
            }
            int index = y * size + x;
            // A one-bit mask: a pixel is opaque when the cube covers half of it or more.
            picture.clear[index] = covered * 2 < samples * samples;
            picture.coverage[index] = static_cast<double>(covered) / (samples * samples);
            if (covered > 0) {
                picture.colour[index] = {sum.r / covered, sum.g / covered, sum.b / covered};
            }
        }
    }
    return picture;
}

void Put16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, unsigned value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A pixel's alpha, 0 to 255: up to 32 px opaque or clear as the one-bit mask says, above that the
// share of the pixel that the cube covers.
uint8_t Alpha(const Picture& picture, int index) {
    if (picture.size <= 32) {
        return picture.clear[index] ? 0 : 255;
    }
    return static_cast<uint8_t>(std::lround(picture.coverage[index] * 255));
}

// The icon-file image of one picture: a BITMAPINFOHEADER of double height, the BGRA rows and the AND
// mask (set where the alpha is 0), both bottom-up with rows padded to four bytes.
std::vector<uint8_t> Encode(const Picture& picture) {
    int size = picture.size;
    int colourStride = size * 4;
    int maskStride = ((size + 31) / 32) * 4;
    std::vector<uint8_t> out;
    Put32(out, 40);
    Put32(out, size);
    Put32(out, size * 2);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, (colourStride + maskStride) * size);
    for (int i = 0; i < 4; ++i) {
        Put32(out, 0);
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const Rgb& p = picture.colour[y * size + x];
            const uint8_t alpha = Alpha(picture, y * size + x);
            out.push_back(alpha ? static_cast<uint8_t>(std::lround(p.b)) : 0);
            out.push_back(alpha ? static_cast<uint8_t>(std::lround(p.g)) : 0);
            out.push_back(alpha ? static_cast<uint8_t>(std::lround(p.r)) : 0);
            out.push_back(alpha);
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < size; ++x) {
            if (Alpha(picture, y * size + x) == 0) {
                row[x / 8] |= 0x80 >> (x % 8);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// One picture as RGBA rows from the top, with the icon file's pixels at that size.
png_image Rgba(const Picture& picture, std::vector<uint8_t>& rgba) {
    const int size = picture.size;
    rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    for (int i = 0; i < size * size; ++i) {
        const uint8_t alpha = Alpha(picture, i);
        if (alpha > 0) {
            const Rgb& p = picture.colour[i];
            rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(p.r));
            rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(p.g));
            rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(p.b));
            rgba[i * 4 + 3] = alpha;
        }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_RGBA;
    return image;
}

bool WritePng(const Picture& picture, const std::string& path) {
    std::vector<uint8_t> rgba;
    png_image image = Rgba(picture, rgba);
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The PNG file of one picture in memory, as icon files hold their largest pictures; empty on failure.
std::vector<uint8_t> EncodePng(const Picture& picture) {
    std::vector<uint8_t> rgba;
    png_image image = Rgba(picture, rgba);
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) {
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        return {};
    }
    out.resize(size);
    return out;
}

int WriteHicolor(const std::string& folder) {
    for (int size : {16, 32, 48, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path apps = std::filesystem::path(folder) / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(apps, error);
        const std::string path = (apps / "pellucor.png").string();
        if (error || !WritePng(Draw(size), path)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--hicolor") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: make_icons --hicolor <folder>\n");
            return 2;
        }
        return WriteHicolor(argv[2]);
    }
    const char* path = argc > 1 ? argv[1] : "resources/pellucor.ico";
    // The two pictures the window class has always shown come first.
    const int sizes[] = {32, 16, 48, 256};
    std::vector<std::vector<uint8_t>> images;
    for (int size : sizes) {
        // The 256 px picture as PNG, which keeps the file (and the .exe, which holds it twice) small.
        images.push_back(size == 256 ? EncodePng(Draw(size)) : Encode(Draw(size)));
        if (images.back().empty()) {
            std::fprintf(stderr, "make_icons: cannot encode the %d px picture\n", size);
            return 1;
        }
    }

    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<unsigned>(images.size()));
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A size of 256 is written as 0.
        file.push_back(static_cast<uint8_t>(sizes[i] & 0xFF));
        file.push_back(static_cast<uint8_t>(sizes[i] & 0xFF));
        file.push_back(0);
        file.push_back(0);
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<unsigned>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const auto& image : images) {
        file.insert(file.end(), image.begin(), image.end());
    }

    FILE* out = std::fopen(path, "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

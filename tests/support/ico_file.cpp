/*
 * Walks an icon file's directory and decodes bitmap entries into ARGB rows, setting PNG entries
 * aside as raw bytes. Numbers are read through Le, which accepts offsets past the end, so sizes
 * are checked before pixels are touched. Pictures gather in a local list and reach the caller only
 * when the whole directory has been read. A file with nothing but PNG entries returns false, even
 * though their bytes were handed over.
 */
#include "tests/support/ico_file.h"

#include <fstream>
#include <sstream>

namespace ico {
namespace {

// Little-endian, from the highest byte down: 01 02 gives 0x0201. A byte past the end counts as 0,
// so a cut-off header fails the checks in Read instead of reading outside the data.
uint32_t Le(const std::string& data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int b = bytes - 1; b >= 0; --b) {
        value = value << 8 | static_cast<unsigned char>(at + b < data.size() ? data[at + b] : 0);
    }
    return value;
}

} // namespace

bool Read(const std::string& path, std::vector<Picture>& pictures, std::vector<std::string>* pngs) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string data = buffer.str();
    std::vector<Picture> read;
    if (data.size() < 6 || Le(data, 0, 2) != 0 || Le(data, 2, 2) != 1) {
        return false;
    }
    for (uint32_t e = 0, count = Le(data, 4, 2); e < count; ++e) {
        const size_t entry = 6 + 16 * e;
        const size_t bmp = Le(data, entry + 12, 4);
        if (entry + 16 <= data.size() && bmp + 8 <= data.size() &&
            data.compare(bmp, 8, "\x89PNG\r\n\x1a\n") == 0) {
            const size_t length = Le(data, entry + 8, 4);
            if (length > data.size() - bmp) {
                return false;
            }
            if (pngs) {
                pngs->push_back(data.substr(bmp, length));
            }
            continue;
        }
        const int bits = static_cast<int>(Le(data, bmp + 14, 2));
        Picture pic;
        pic.width = static_cast<int>(Le(data, bmp + 4, 4));
        pic.height = static_cast<int>(Le(data, bmp + 8, 4)) / 2; // the height counts the mask too
        if (entry + 16 > data.size() || Le(data, bmp, 4) < 40 || (bits != 24 && bits != 32) ||
            pic.width <= 0 || pic.width > 256 || pic.height <= 0 || pic.height > 256) {
            return false;
        }
        const size_t pixels = bmp + Le(data, bmp, 4);
        // Rows are padded to four bytes: 17 pixels at 24 bits take 51 bytes, stored as 52. The
        // mask has one bit per pixel, padded likewise, so 17 bits take 4 bytes.
        const size_t rowBytes = (static_cast<size_t>(pic.width) * bits / 8 + 3) / 4 * 4;
        const size_t maskRow = (static_cast<size_t>(pic.width) + 31) / 32 * 4;
        const size_t mask = pixels + rowBytes * pic.height;
        if (mask + maskRow * pic.height > data.size()) {
            return false;
        }
        for (int y = 0; y < pic.height; ++y) {
            const size_t row = static_cast<size_t>(pic.height - 1 - y); // stored bottom-up
            for (int x = 0; x < pic.width; ++x) {
                const size_t p = pixels + row * rowBytes + static_cast<size_t>(x) * bits / 8;
                // The leftmost pixel is the mask byte's top bit. A set bit hides the pixel
                // whatever its own alpha; a 24-bit pixel has none and is otherwise opaque.
                const bool clear =
                    (static_cast<unsigned char>(data[mask + row * maskRow + x / 8]) >> (7 - x % 8)) & 1;
                const uint32_t alpha = clear ? 0 : bits == 32 ? Le(data, p + 3, 1) : 0xff;
                pic.argb.push_back(Visible(alpha << 24 | Le(data, p, 3)));
            }
        }
        read.push_back(pic);
    }
    pictures = read;
    return !pictures.empty();
}

} // namespace ico

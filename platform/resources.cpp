// Strings, the main menu and the icon groups of the program, by their resource ids.
#include "platform/resources.h"

#include "resources/resource.h"

#include "pellucor_icon.h"

#include <cstdint>

namespace res {
namespace {

// Each lookup goes from an id to constant data built into the program, so the strings and menus
// handed out are never freed by the caller. An unknown id gives null or an empty vector. Icons
// take a longer path: IconProperty passes the embedded icon file to DecodeIconFile, which appends
// width, height and ARGB pixels for each picture it accepts.
struct StringEntry {
    UINT id;
    const char* text;
};
const StringEntry strings[] = {
    {IDS_APP_TITLE, "Pellucor"},
    {IDC_PELLUCOR, "PELLUCOR"},
};

const MenuItemTemplate fileItems[] = {{"E&xit", IDM_EXIT}};
const MenuItemTemplate optionItems[] = {{"Draw FPS", IDM_DRAWFPS}};
const PopupTemplate mainPopups[] = {
    {"&File", fileItems, 1},
    {"&Options", optionItems, 1},
};
// The counts here and in mainPopups are written by hand and must change with the arrays.
const MenuTemplate mainMenu = {mainPopups, 2};

} // namespace

const char* String(UINT id) {
    for (const StringEntry& entry : strings) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return nullptr;
}

const MenuTemplate* Menu(UINT id) {
    return id == IDR_MAINMENU ? &mainMenu : nullptr;
}

bool HasIcon(UINT id) {
    return id == IDI_PELLUCOR || id == IDI_SMALL;
}

std::vector<unsigned long> IconProperty(UINT id) {
    // Both groups hold the same two pictures.
    return HasIcon(id) ? DecodeIconFile(kIconFile, sizeof(kIconFile)) : std::vector<unsigned long>{};
}

std::vector<unsigned long> DecodeIconFile(const unsigned char* data, size_t size) {
    // Neither reader checks bounds, so the bytes must be known to exist before a call.
    auto le16 = [&](size_t at) { return static_cast<uint32_t>(data[at] | data[at + 1] << 8); };
    auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
    std::vector<unsigned long> out;
    if (!data || size < 6 || le16(0) != 0 || le16(2) != 1) {
        return out;
    }
    size_t count = le16(4);
    for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
        size_t entry = 6 + 16 * i;
        size_t length = le32(entry + 8);
        size_t offset = le32(entry + 12);
        // Subtracting avoids the overflow that offset + length could hit; 40 bytes cover the
        // header fields read below.
        if (offset > size || length > size - offset || length < 40) {
            continue;
        }
        const size_t header = le32(offset);
        const int32_t width = static_cast<int32_t>(le32(offset + 4));
        // The stored height counts the colour rows and the mask rows together: 64 means a picture
        // 32 high.
        const int32_t doubled = static_cast<int32_t>(le32(offset + 8));
        const uint32_t bits = le16(offset + 14);
        if (header < 40 || header > length || le32(offset + 16) != 0 || (bits != 24 && bits != 32) ||
            width < 1 || width > 256 || doubled < 2 || doubled > 512 || doubled % 2 != 0) {
            continue;
        }
        const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(doubled / 2);
        // Rows are padded to 4 bytes: 17 pixels at 24 bits are 408 bits, hence 52 bytes, and their
        // mask row takes 4.
        const size_t colourStride = (w * bits + 31) / 32 * 4;
        const size_t maskStride = (w + 31) / 32 * 4;
        if ((colourStride + maskStride) * h > length - header) {
            continue;
        }
        const unsigned char* colour = data + offset + header;
        const unsigned char* mask = colour + colourStride * h;
        out.push_back(w);
        out.push_back(h);
        // Rows are stored bottom-up; the property wants them top-down.
        for (size_t y = 0; y < h; ++y) {
            const unsigned char* row = colour + (h - 1 - y) * colourStride;
            const unsigned char* maskRow = mask + (h - 1 - y) * maskStride;
            for (size_t x = 0; x < w; ++x) {
                const unsigned char* p = row + x * (bits / 8);
                // The leftmost pixel is the highest bit; a set bit makes the pixel transparent,
                // whatever its own alpha.
                bool clear = (maskRow[x / 8] >> (7 - x % 8)) & 1;
                unsigned long alpha = clear ? 0 : (bits == 32 ? p[3] : 0xFF);
                out.push_back(alpha << 24 | static_cast<unsigned long>(p[2]) << 16 |
                              static_cast<unsigned long>(p[1]) << 8 | p[0]);
            }
        }
    }
    return out;
}

} // namespace res

// The program's strings, menus and icon groups by their resource ids, from the table that the build
// writes from the Windows resource script (resources/pellucor.rc), and the icon file decoding.
#include "platform/linux/resources.h"

#include <cstdint>

namespace res {
namespace {

struct StringEntry {
    UINT id;
    const char* text;
};
struct MenuEntry {
    UINT id;
    MenuTemplate menu;
};
struct IconEntry {
    UINT id;
    const unsigned char* file;
    size_t size;
};

#include "resource_table.h"

uint32_t Le16(const unsigned char* data, size_t at) {
    return static_cast<uint32_t>(data[at] | data[at + 1] << 8);
}

uint32_t Le32(const unsigned char* data, size_t at) {
    return Le16(data, at) | Le16(data, at + 2) << 16;
}

// One image of an icon file, `length` bytes (40 at least) from its bitmap header: appended as width,
// height and ARGB rows top-down when it is an uncompressed 24- or 32-bit image that fits; else left out.
void AppendImage(const unsigned char* image, size_t length, std::vector<unsigned long>& out) {
    const size_t header = Le32(image, 0);
    const int32_t width = static_cast<int32_t>(Le32(image, 4));
    const int32_t doubled = static_cast<int32_t>(Le32(image, 8));
    const uint32_t bits = Le16(image, 14);
    if (header < 40 || header > length || Le32(image, 16) != 0 || (bits != 24 && bits != 32) || width < 1 ||
        width > 256 || doubled < 2 || doubled > 512 || doubled % 2 != 0) {
        return;
    }
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(doubled / 2);
    const size_t colourStride = (w * bits + 31) / 32 * 4;
    const size_t maskStride = (w + 31) / 32 * 4;
    if ((colourStride + maskStride) * h > length - header) {
        return;
    }
    const unsigned char* colour = image + header;
    const unsigned char* mask = colour + colourStride * h;
    out.push_back(w);
    out.push_back(h);
    // Rows are stored bottom-up; the property wants them top-down.
    for (size_t y = 0; y < h; ++y) {
        const unsigned char* row = colour + (h - 1 - y) * colourStride;
        const unsigned char* maskRow = mask + (h - 1 - y) * maskStride;
        for (size_t x = 0; x < w; ++x) {
            const unsigned char* p = row + x * (bits / 8);
            bool clear = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            unsigned long alpha = clear ? 0 : (bits == 32 ? p[3] : 0xFF);
            out.push_back(alpha << 24 | static_cast<unsigned long>(p[2]) << 16 |
                          static_cast<unsigned long>(p[1]) << 8 | p[0]);
        }
    }
}

} // namespace

const char* String(UINT id) {
    for (const StringEntry* entry = strings; entry->text; ++entry) {
        if (entry->id == id) {
            return entry->text;
        }
    }
    return nullptr;
}

const MenuTemplate* Menu(UINT id) {
    for (const MenuEntry* entry = menus; entry->menu.popups; ++entry) {
        if (entry->id == id) {
            return &entry->menu;
        }
    }
    return nullptr;
}

namespace {

const IconEntry* FindIcon(UINT id) {
    for (const IconEntry* entry = icons; entry->file; ++entry) {
        if (entry->id == id) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace

bool HasIcon(UINT id) {
    return FindIcon(id) != nullptr;
}

std::vector<unsigned long> IconProperty(UINT id) {
    const IconEntry* icon = FindIcon(id);
    return icon ? DecodeIconFile(icon->file, icon->size) : std::vector<unsigned long>{};
}

std::vector<unsigned long> DecodeIconFile(const unsigned char* data, size_t size) {
    std::vector<unsigned long> out;
    if (!data || size < 6 || Le16(data, 0) != 0 || Le16(data, 2) != 1) {
        return out;
    }
    size_t count = Le16(data, 4);
    for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
        size_t entry = 6 + 16 * i;
        size_t length = Le32(data, entry + 8);
        size_t offset = Le32(data, entry + 12);
        if (offset <= size && length <= size - offset && length >= 40) {
            AppendImage(data + offset, length, out);
        }
    }
    return out;
}

} // namespace res

// The Linux build's resource table: string, menu and icon resources looked up by their numeric ids.
// The build writes it from the resource script that the Windows build compiles; lookups never fail loudly.
#pragma once

#include "platform/linux/win32_api.h"

#include <cstddef>
#include <vector>

namespace res {

// A menu template: popups of the bar in order, each holding its command items. Texts keep their '&'.
struct MenuItemTemplate {
    const char* text;
    UINT id;
};
struct PopupTemplate {
    const char* text;
    const MenuItemTemplate* items;
    size_t count;
};
struct MenuTemplate {
    const PopupTemplate* popups;
    size_t count;
};

// The text of string resource `id`, or null when there is none.
const char* String(UINT id);
// Menu resource `id`, or null.
const MenuTemplate* Menu(UINT id);
// True when `id` names an icon group.
bool HasIcon(UINT id);
// The icon group's pictures as a _NET_WM_ICON payload (width, height, ARGB rows; per picture), or empty.
std::vector<unsigned long> IconProperty(UINT id);
// The pictures of an icon file's 24- and 32-bit uncompressed images in that payload form; images that
// are malformed or of another kind are left out.
std::vector<unsigned long> DecodeIconFile(const unsigned char* data, size_t size);

} // namespace res

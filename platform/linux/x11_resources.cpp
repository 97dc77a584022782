// The resource loaders of the Win32 layer over the resource table: strings, and tokens for icon groups
// and the arrow cursor (the X cursor font's shape). No other resource kind is loaded.
#include "platform/linux/resources.h"
#include "platform/linux/x11_internal.h"

#include <X11/cursorfont.h>

#include <cstring>
#include <map>

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) {
        return 0;
    }
    const char* text = res::String(id);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(bufferMax - 1)) {
        length = static_cast<size_t>(bufferMax - 1);
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name) || !res::HasIcon(LOWORD(name))) {
        return nullptr;
    }
    // One token per icon group, kept for the process as a loaded icon is.
    static std::map<UINT, HICON__>* tokens = new std::map<UINT, HICON__>;
    return &tokens->try_emplace(LOWORD(name), HICON__{LOWORD(name)}).first->second;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    static HCURSOR__ arrow = {XC_left_ptr};
    return name == IDC_ARROW ? &arrow : nullptr;
}

// A drop's names through the wide API: the ANSI one turns every character outside its code page
// into '?'.
#include "platform/drop_names.h"

#include "platform/windows/win32_text.h"

#include <vector>

std::string DroppedFileName(HDROP drop, UINT index) {
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    if (length == 0) {
        return {};
    }
    std::vector<wchar_t> name(length + 1);
    const UINT copied = DragQueryFileW(drop, index, name.data(), length + 1);
    return copied > 0 ? Utf8FromWide(name.data(), static_cast<int>(copied)) : std::string();
}

// UTF-8 from and to UTF-16 through the system's own conversions.
#include "platform/windows/win32_text.h"

#include <windows.h>

// Both directions call the system twice: first without a buffer to learn the size, then to fill a
// string of exactly that size. When the first call fails, Utf8FromWide gives an empty string and
// WideFromUtf8 gives false.
std::string Utf8FromWide(const wchar_t* wide, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), size, nullptr, nullptr);
    // With length -1 the count includes the null.
    if (length < 0) {
        text.pop_back();
    }
    return text;
}

bool WideFromUtf8(const char* text, std::wstring& wide) {
    wide.clear();
    if (*text == '\0') {
        return true;
    }
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    // With -1 the count includes the null, so even one letter gives 2.
    if (size <= 0) {
        return false;
    }
    wide.assign(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(), size);
    wide.pop_back();
    return true;
}

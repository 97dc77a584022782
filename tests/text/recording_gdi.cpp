// The GDI and WGL stand-ins: handles are small numbers, so that tests can spell them.
#include "tests/text/recording_gdi.h"

#include "platform/font_bitmaps.h"

#include <cstdint>
#include <cstring>

namespace recording {

const HGDIOBJ defaultFont = reinterpret_cast<HGDIOBJ>(uintptr_t{0x1});
bool listsSucceed = true;
// Reset leaves this balance alone, so it carries over from one recorded sequence to the next.
int fontsAlive = 0;

namespace {

HGDIOBJ selected = defaultFont;
uintptr_t nextFont = 0x100;
uintptr_t nextFontMemory = 0x200;

unsigned long H(const void* handle) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle));
}

void Record(const char* name, const std::string& detail) {
    glrecord::Record(name, {}, detail);
}

} // namespace

// Two different widths make the sum depend on the text: "Hi" is 13 wide, "HH" is 20.
int GlyphWidth(unsigned char code) {
    return code == 'i' ? 3 : 10;
}

void Reset() {
    glrecord::Reset();
    // The recorder gets the same widths that GetCharWidth32A reports for a created font.
    glrecord::advance = GlyphWidth;
    listsSucceed = true;
    selected = defaultFont;
    nextFont = 0x100;
    nextFontMemory = 0x200;
}

} // namespace recording

using namespace recording;

// Bytes that start as a TrueType file does are taken.
HANDLE AddFontMemResourceEx(PVOID data, DWORD size, PVOID, DWORD* fonts) {
    // The size is tested first so that memcmp does not read past shorter data.
    const bool font = size >= 4 && std::memcmp(data, "\0\1\0\0", 4) == 0;
    // Refused data uses up no number, so the next accepted font still gets the next handle in
    // line.
    HANDLE handle = font ? reinterpret_cast<HANDLE>(nextFontMemory++) : nullptr;
    *fonts = font ? 1 : 0;
    Record("AddFontMemResourceEx", glrecord::Format("%u -> %#lx", size, H(handle)));
    return handle;
}
BOOL RemoveFontMemResourceEx(HANDLE font) {
    Record("RemoveFontMemResourceEx", glrecord::Format("%#lx", H(font)));
    return TRUE;
}
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    HFONT font = reinterpret_cast<HFONT>(nextFont++);
    ++fontsAlive;
    Record("CreateFontA",
           glrecord::Format("%d %d %d %d %d %u %u %u %u %u %u %u %u %s -> %#lx", height, width, escapement,
                            orientation, weight, italic, underline, strikeOut, charSet, outPrecision,
                            clipPrecision, quality, pitchAndFamily, faceName, H(font)));
    return font;
}
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    HGDIOBJ previous = selected;
    selected = object;
    Record("SelectObject", glrecord::Format("%#lx %#lx -> %#lx", H(dc), H(object), H(previous)));
    return previous;
}
// Lowers the balance for whatever object is passed, without checking that it is a font.
BOOL DeleteObject(HGDIOBJ object) {
    --fontsAlive;
    Record("DeleteObject", glrecord::Format("%#lx", H(object)));
    return TRUE;
}
// The call is logged even when listsSucceed makes it fail.
BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD base) {
    Record("wglUseFontBitmapsA", glrecord::Format("%#lx %u %u %u", H(dc), first, count, base));
    return listsSucceed;
}
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths) {
    // The last code is included and the output starts at index 0: 'h' to 'i' with a created font
    // gives 10, 3.
    for (UINT code = first; code <= last; ++code) {
        widths[code - first] =
            selected == defaultFont ? defaultGlyphWidth : GlyphWidth(static_cast<unsigned char>(code));
    }
    Record("GetCharWidth32A", glrecord::Format("%#lx %u %u", H(dc), first, last));
    return TRUE;
}
// As on Linux: the lists advance by the character widths.
bool CompleteFontBitmaps(HDC dc, DWORD first, DWORD count, DWORD, int* advances) {
    // A count of 0 is refused first, because first + count - 1 would wrap around when first is 0
    // too. 32 and 96 ask for codes 32 to 127.
    return count > 0 && GetCharWidth32A(dc, first, first + count - 1, advances);
}
BOOL GetClientRect(HWND, RECT* rect) {
    *rect = {0, 0, clientWidth, clientHeight};
    return TRUE;
}

// The engine base's other needs; the tests bind it to a fake window and device context.
HDC GetDC(HWND) {
    return nullptr;
}
int ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR*) {
    return 0;
}
BOOL SetPixelFormat(HDC, int, const PIXELFORMATDESCRIPTOR*) {
    return FALSE;
}
HGLRC wglCreateContext(HDC) {
    return nullptr;
}
BOOL wglMakeCurrent(HDC, HGLRC) {
    return TRUE;
}
HGLRC wglGetCurrentContext() {
    return nullptr;
}
BOOL wglDeleteContext(HGLRC) {
    return TRUE;
}
BOOL SwapBuffers(HDC) {
    return TRUE;
}

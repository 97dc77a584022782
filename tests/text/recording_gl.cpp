/*
 * Defines the GL, GDI and WGL functions themselves, so that code linked with them runs without a
 * display, a context or fonts. Most drawing and font calls append one formatted line to a shared
 * list, which Only filters by prefix, while the window and context calls at the end just return
 * fixed values. The calls also share a selected font and a pen: SelectObject decides which widths
 * GetCharWidth32A reports, and the raster position calls and glCallLists move the pen that
 * glGetFloatv reads back. All of this is global, so a test calls Reset before it starts.
 */
#include "tests/text/recording_gl.h"

#include "platform/font_bitmaps.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace recording {

// Not null, and below the 0x100 where made fonts start, so no handle from CreateFontA can equal
// it.
const HGDIOBJ defaultFont = reinterpret_cast<HGDIOBJ>(uintptr_t{0x1});
std::vector<std::string> calls;
bool listsSucceed = true;
// Goes up in CreateFontA and down in DeleteObject; Reset leaves it alone, so a leaked font still
// counts in the next test.
int fontsAlive = 0;

namespace {

// One selection serves every device context: the HDC arguments are logged but never looked at.
HGDIOBJ selected = defaultFont;
uintptr_t nextFont = 0x100;
float penX = 0;

// The attribute makes the compiler check each format against its arguments. It stands on a
// declaration of its own because GCC does not accept it there on a definition.
void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...) {
    // vsnprintf cuts a longer line at 511 characters. A glCallLists line with 255 printable
    // characters takes 290.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    calls.emplace_back(line);
}

// Bytes as text, with every byte outside printable ASCII as \xNN.
std::string Escaped(const unsigned char* bytes, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // A backslash is escaped too, so a text that spells out \x41 cannot be taken for an
        // escaped byte.
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\') {
            text += static_cast<char>(bytes[i]);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", bytes[i]);
            text += hex;
        }
    }
    return text;
}

// Handles print as small hex numbers, so that tests can spell them.
unsigned long H(const void* handle) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle));
}

} // namespace

int GlyphWidth(unsigned char code) {
    return code == 'i' ? 3 : 10;
}

void Reset() {
    calls.clear();
    listsSucceed = true;
    selected = defaultFont;
    // Handles start again at 0x100, so a test can name the first font it makes whatever ran
    // before.
    nextFont = 0x100;
    penX = 0;
}

std::vector<std::string> Only(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        for (const char* prefix : prefixes) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (call.rfind(prefix, 0) == 0) {
                kept.push_back(call);
                // Without this a call that matches two prefixes would be kept twice.
                break;
            }
        }
    }
    return kept;
}

} // namespace recording

using namespace recording;

// ---- OpenGL ----------------------------------------------------------------------------------------------
void glPushAttrib(GLbitfield mask) {
    Record("glPushAttrib %#x", mask);
}
void glPopAttrib() {
    Record("glPopAttrib");
}
void glMatrixMode(GLenum mode) {
    Record("glMatrixMode %s", mode == GL_PROJECTION  ? "GL_PROJECTION"
                              : mode == GL_MODELVIEW ? "GL_MODELVIEW"
                                                     : "?");
}
void glPushMatrix() {
    Record("glPushMatrix");
}
void glPopMatrix() {
    Record("glPopMatrix");
}
void glLoadIdentity() {
    Record("glLoadIdentity");
}
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar) {
    Record("glOrtho %g %g %g %g %g %g", left, right, bottom, top, zNear, zFar);
}
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    Record("glColor4f %g %g %g %g", red, green, blue, alpha);
}
void glRasterPos4i(GLint x, GLint y, GLint z, GLint w) {
    // The x is taken as a window x unchanged, which holds for a projection of one unit per pixel
    // starting at 0.
    penX = static_cast<float>(x);
    Record("glRasterPos4i %d %d %d %d", x, y, z, w);
}
void glRasterPos4fv(const GLfloat* v) {
    penX = v[0];
    Record("glRasterPos4fv %g %g %g %g", v[0], v[1], v[2], v[3]);
}
void glGetFloatv(GLenum name, GLfloat* values) {
    if (name == GL_CURRENT_RASTER_POSITION) {
        // Window coordinates: y counts from the bottom; z and w as a real context might give them.
        values[0] = penX;
        // A fixed value unrelated to the y that was set, so a caller that reuses this y shows it
        // in the log.
        values[1] = 123.0f;
        values[2] = 0.5f;
        values[3] = 1.0f;
    }
    Record("glGetFloatv %s", name == GL_CURRENT_RASTER_POSITION ? "GL_CURRENT_RASTER_POSITION" : "?");
}
void glListBase(GLuint base) {
    Record("glListBase %u", base);
}
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    const unsigned char* bytes = static_cast<const unsigned char*>(lists);
    for (GLsizei i = 0; i < n; ++i) {
        // Advances by the widths of a made font, whatever is selected: "ia" from x 20 leaves the
        // pen at 33.
        penX += static_cast<float>(GlyphWidth(bytes[i]));
    }
    Record("glCallLists %d %s \"%s\"", n, type == GL_UNSIGNED_BYTE ? "GL_UNSIGNED_BYTE" : "?",
           Escaped(static_cast<const unsigned char*>(lists), n).c_str());
}
void glClear(GLbitfield) {}
void glFlush() {}

// ---- GDI and WGL -----------------------------------------------------------------------------------------
int AddFontResourceA(LPCSTR fileName) {
    Record("AddFontResourceA %s", fileName);
    return 0;
}
BOOL RemoveFontResourceA(LPCSTR fileName) {
    Record("RemoveFontResourceA %s", fileName);
    return FALSE;
}
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    HFONT font = reinterpret_cast<HFONT>(nextFont++);
    ++fontsAlive;
    Record("CreateFontA %d %d %d %d %d %u %u %u %u %u %u %u %u %s -> %#lx", height, width, escapement,
           orientation, weight, italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality,
           pitchAndFamily, faceName, H(font));
    return font;
}
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    HGDIOBJ previous = selected;
    selected = object;
    Record("SelectObject %#lx %#lx -> %#lx", H(dc), H(object), H(previous));
    return previous;
}
BOOL DeleteObject(HGDIOBJ object) {
    --fontsAlive;
    Record("DeleteObject %#lx", H(object));
    return TRUE;
}
BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD base) {
    Record("wglUseFontBitmapsA %#lx %u %u %u", H(dc), first, count, base);
    return listsSucceed;
}
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths) {
    // Both ends count, so the caller's array needs last - first + 1 entries.
    for (UINT code = first; code <= last; ++code) {
        widths[code - first] =
            selected == defaultFont ? defaultGlyphWidth : GlyphWidth(static_cast<unsigned char>(code));
    }
    Record("GetCharWidth32A %#lx %u %u", H(dc), first, last);
    return TRUE;
}
// As on Linux: the lists advance by the character widths.
bool CompleteFontBitmaps(HDC dc, DWORD first, DWORD count, DWORD, int* advances) {
    // The test for zero comes first because count - 1 would wrap round in an unsigned DWORD. For
    // first 0 and count 255 the codes 0 to 254 are measured.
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

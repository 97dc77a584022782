// Windows: Mesa's display-list compiler (opengl32.dll on software rendering and virtual machines)
// drops the image-less glBitmap that wglUseFontBitmapsA records for an empty glyph such as the space,
// so that the pen does not move. Such lists are recorded again; what a vendor driver draws is left alone.
#include "platform/font_bitmaps.h"

bool CompleteFontBitmaps(HDC dc, DWORD first, DWORD count, DWORD listBase, int* advances) {
    if (!dc || !advances) {
        return false;
    }
    static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    // A zero-sized bitmap reads nothing, but the compiler wants an image to copy.
    static const GLubyte blank[1] = {0};
    for (DWORD k = 0; k < count; ++k) {
        GLYPHMETRICS metrics = {};
        const DWORD size = GetGlyphOutlineA(dc, first + k, GGO_BITMAP, &metrics, 0, nullptr, &identity);
        if (size == GDI_ERROR) {
            // No outline to measure; the lists' advance is then the character width.
            INT width = 0;
            if (!GetCharWidth32A(dc, first + k, first + k, &width)) {
                return false;
            }
            advances[k] = width;
            continue;
        }
        // The lists advance by the glyph's cell increment, which can differ from its character width.
        advances[k] = metrics.gmCellIncX;
        if (size == 0) {
            glNewList(listBase + k, GL_COMPILE);
            glBitmap(0, 0, 0, 0, static_cast<GLfloat>(metrics.gmCellIncX), 0, blank);
            glEndList();
        }
    }
    return true;
}

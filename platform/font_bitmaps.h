// The one step of building a bitmap font that differs by platform, for the text renderer: it follows
// wglUseFontBitmapsA, which makes the lists but says nothing of how far each one moves the pen.
#pragma once

#include "platform/platform.h"

// Completes the lists `listBase` + k (0 <= k < `count`) that wglUseFontBitmapsA has just made for codes
// `first` + k of the font selected in `dc`: mends lists that the platform's OpenGL recorded wrongly, and
// stores in `advances[k]` how far list `listBase` + k moves the raster position. False when the font
// cannot be measured; `advances` is then not to be used.
bool CompleteFontBitmaps(HDC dc, DWORD first, DWORD count, DWORD listBase, int* advances);

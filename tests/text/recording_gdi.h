// A recording stand-in for the GDI and WGL calls of the text renderer and the engine base, logged into the
// GL recorder's stream, so that one list holds both in order. Fonts made by CreateFontA have fixed glyph
// widths, which the recorder's pen follows too.
#pragma once

#include "platform/platform.h"
#include "tests/support/gl_recorder.h"

namespace recording {

constexpr int clientWidth = 800;
constexpr int clientHeight = 600;
constexpr int defaultGlyphWidth = 5; // every glyph of the device context's own font
// Glyph widths of every font made by CreateFontA: 3 for 'i', 10 for the rest.
int GlyphWidth(unsigned char code);
extern const HGDIOBJ defaultFont;

extern bool listsSucceed;
extern int fontsAlive;

// Forgets the calls and resets the fake device context and pen.
void Reset();

} // namespace recording

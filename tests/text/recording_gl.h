// A recording stand-in for the GL and GDI calls of the text renderer and the engine base: each call is
// kept as one line of text. The pen follows glCallLists with a fixed glyph width, so that raster
// position read-backs have a value to check.
#pragma once

#include "platform/platform.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace recording {

constexpr int clientWidth = 800;
constexpr int clientHeight = 600;
constexpr int defaultGlyphWidth = 5; // every glyph of the device context's own font
// Glyph widths of every font made by CreateFontA: 3 for 'i', 10 for the rest.
int GlyphWidth(unsigned char code);
extern const HGDIOBJ defaultFont;

extern std::vector<std::string> calls;
extern bool listsSucceed;
extern int fontsAlive;

// Forgets the calls and resets the fake device context and pen.
void Reset();
// The recorded calls whose names start with one of the prefixes, in order.
std::vector<std::string> Only(std::initializer_list<const char*> prefixes);

} // namespace recording

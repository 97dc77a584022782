// UTF-8 text, such as a file's name, as the bitmap font's bytes. The font's display lists hold the
// Windows-1252 characters (both systems build them so); nothing else can be drawn.
#pragma once

#include <string>

// Each character of `utf8` as its Windows-1252 byte where the lists hold it; '?' for every other
// character (CJK, Cyrillic, a control character), for each byte that is no part of a well-formed
// character, and for U+00FF, whose byte 0xFF is the in-line colour code.
std::string FontText(const std::string& utf8);

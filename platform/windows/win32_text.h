// Names between the program's UTF-8 and the wide API's UTF-16, converted exactly: no code page is
// guessed, and text that is not valid UTF-8 is refused rather than read another way.
#pragma once

#include <string>

// The UTF-8 form of the first `length` characters of `wide` (all of it up to its null when -1).
std::string Utf8FromWide(const wchar_t* wide, int length = -1);
// The UTF-16 form of `text` in `wide`; false, `wide` empty, when `text` is not valid UTF-8.
bool WideFromUtf8(const char* text, std::wstring& wide);

// The one way the program and its platform layer tell the user of a failure: a single line on stderr,
// "WHAT: text", WHAT naming the API ("GLX", "X11") or the file. The text starts with a capital letter.
// Whatever the name, the line keeps its reason and its newline, and no control byte reaches the
// terminal raw.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

void ReportError(const char* what, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A name as messages show it: each control byte (C1 ones included) and each byte that is not part of
// well-formed UTF-8 as \xHH, and a name too long for a line shortened in the middle, "..." standing
// for what is left out (never inside a UTF-8 character or an escape).
std::string ShownName(const char* name);
// The same within `room` shown bytes (at least 8), for a line shorter than stderr's, such as the overlay's.
std::string ShownName(const char* name, std::size_t room);

// A file the user handed over (named or dropped) that cannot be shown, and why: its error line. A name
// with NUL bytes in it is shown whole, each NUL as \x00.
void ReportUnusableFile(const char* name, const char* reason);
void ReportUnusableFile(std::string_view name, const char* reason);

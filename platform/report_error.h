// The one way the program and its platform layer tell the user of a failure: a single line on stderr,
// "WHAT: text", WHAT naming the API ("GLX", "X11") or the file. The text starts with a capital letter.
#pragma once

void ReportError(const char* what, const char* format, ...) __attribute__((format(printf, 2, 3)));

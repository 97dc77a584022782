// Formats the whole line first, so that it reaches stderr in one write and is never interleaved.
#include "platform/report_error.h"

#include <cstdarg>
#include <cstdio>

void ReportError(const char* what, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char line[600];
    std::snprintf(line, sizeof line, "%s: %s\n", what, text);
    std::fputs(line, stderr);
}

// Formats the whole line first, so that it reaches stderr in one write and is never interleaved. No
// allocation: a report may follow memory running out.
#include "platform/report_error.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// What the name and the text may take of a line, as shown; the rest of the line is ": " and "\n".
constexpr std::size_t kNameRoom = 240;
constexpr std::size_t kTextRoom = 400;
const char kGap[] = "...";

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

std::size_t ShownLength(unsigned char c) {
    return IsControl(c) ? 4 : 1;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Appends bytes [from, to) of `text`, escaped, at `out`; returns the end.
char* Escape(const unsigned char* text, std::size_t from, std::size_t to, char* out) {
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = from; i < to; ++i) {
        const unsigned char c = text[i];
        if (IsControl(c)) {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0xF];
        } else {
            *out++ = static_cast<char>(c);
        }
    }
    return out;
}

// Writes `text` as shown, in at most `room` bytes, into `out` (which holds room + 1); returns the length.
std::size_t Show(const char* text, std::size_t room, char* out) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = std::strlen(text);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < length; ++i) {
        shown += ShownLength(bytes[i]);
    }
    char* end = out;
    if (shown <= room) {
        end = Escape(bytes, 0, length, out);
    } else {
        const std::size_t budget = room - (sizeof kGap - 1);
        std::size_t head = 0, headShown = 0;
        while (headShown + ShownLength(bytes[head]) <= budget / 2) {
            headShown += ShownLength(bytes[head++]);
        }
        while (head > 0 && IsContinuation(bytes[head])) {
            --head;
        }
        std::size_t tail = length, tailShown = 0;
        while (tailShown + ShownLength(bytes[tail - 1]) <= budget - budget / 2) {
            tailShown += ShownLength(bytes[--tail]);
        }
        while (tail < length && IsContinuation(bytes[tail])) {
            ++tail;
        }
        end = Escape(bytes, 0, head, out);
        std::memcpy(end, kGap, sizeof kGap - 1);
        end = Escape(bytes, tail, length, end + sizeof kGap - 1);
    }
    *end = '\0';
    return static_cast<std::size_t>(end - out);
}

// The line for `what` and `text`, newline and all, into `line`.
void FormatLine(const char* what, const char* text, char (&line)[kNameRoom + kTextRoom + 4]) {
    std::size_t length = Show(what ? what : "", kNameRoom, line);
    line[length++] = ':';
    line[length++] = ' ';
    length += Show(text, kTextRoom, line + length);
    line[length++] = '\n';
    line[length] = '\0';
}

} // namespace

std::string ShownName(const char* name) {
    char shown[kNameRoom + 1];
    return std::string(shown, Show(name ? name : "", kNameRoom, shown));
}

std::string ShownName(const char* name, std::size_t room) {
    room = room < 8 ? 8 : room;
    std::string shown(room + 1, '\0');
    shown.resize(Show(name ? name : "", room, shown.data()));
    return shown;
}

void ReportError(const char* what, const char* format, ...) {
    // Formatted past the room it may show, so that a long text is shortened in its middle too.
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char line[kNameRoom + kTextRoom + 4];
    FormatLine(what, text, line);
    std::fputs(line, stderr);
}

void ReportUnusableFile(const char* name, const char* reason) {
    char line[kNameRoom + kTextRoom + 4];
    FormatLine(name, reason, line);
    std::fputs(line, stderr);
}

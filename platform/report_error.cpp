// Formats the whole line first, so that it reaches stderr in one write and is never interleaved. No
// allocation: a report may follow memory running out.
#include "platform/report_error.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// What the name and the text may take of a line, as shown; the rest of the line is ": " and "\n".
constexpr std::size_t kNameRoom = 240;
constexpr std::size_t kTextRoom = 400;
const char kGap[] = "...";

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// What a UTF-8 lead byte promises: the sequence's length (0 for a byte that leads none) and the
// range its second byte must fall in, which rules out overlong forms, surrogates and code points past
// U+10FFFF (and, after 0xC2, the C1 controls).
struct Lead {
    std::size_t size;
    unsigned char low, high;
};

Lead LeadOf(unsigned char c) {
    Lead lead = {0, 0x80, 0xBF};
    if (c >= 0xC2 && c <= 0xDF) {
        lead.size = 2;
        lead.low = c == 0xC2 ? 0xA0 : 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        lead.size = 3;
        lead.low = c == 0xE0 ? 0xA0 : 0x80;
        lead.high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        lead.size = 4;
        lead.low = c == 0xF0 ? 0x90 : 0x80;
        lead.high = c == 0xF4 ? 0x8F : 0xBF;
    }
    return lead;
}

// The length of the character at `i` when it is shown as it is: printable ASCII, or a well-formed
// UTF-8 sequence that is no C1 control; 0 when its first byte is shown escaped instead.
std::size_t CharacterAt(const unsigned char* text, std::size_t i, std::size_t length) {
    const unsigned char c = text[i];
    if (c < 0x80) {
        return c < 0x20 || c == 0x7F ? 0 : 1;
    }
    const Lead lead = LeadOf(c);
    if (lead.size == 0 || i + lead.size > length || text[i + 1] < lead.low || text[i + 1] > lead.high) {
        return 0;
    }
    for (std::size_t k = 2; k < lead.size; ++k) {
        if (!IsContinuation(text[i + k])) {
            return 0;
        }
    }
    return lead.size;
}

// One shown unit at `i`: a character as it is, or one byte as \xHH. Its bytes and its shown length.
struct Unit {
    std::size_t bytes, shown;
};

Unit UnitAt(const unsigned char* text, std::size_t i, std::size_t length) {
    const std::size_t size = CharacterAt(text, i, length);
    return size ? Unit{size, size} : Unit{1, 4};
}

// Appends bytes [from, to) of `text`, escaped, at `out`; returns the end.
char* Escape(const unsigned char* text, std::size_t from, std::size_t to, std::size_t length, char* out) {
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = from; i < to;) {
        const std::size_t size = CharacterAt(text, i, length);
        if (size == 0) {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hex[text[i] >> 4];
            *out++ = hex[text[i] & 0xF];
            ++i;
        } else {
            std::memcpy(out, text + i, size);
            out += size;
            i += size;
        }
    }
    return out;
}

// Writes the `length` bytes of `text` as shown, in at most `room` bytes, into `out` (which holds room +
// 1); returns the length.
std::size_t Show(const char* text, std::size_t length, std::size_t room, char* out) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < length;) {
        const Unit unit = UnitAt(bytes, i, length);
        shown += unit.shown;
        i += unit.bytes;
    }
    char* end = out;
    if (shown <= room) {
        end = Escape(bytes, 0, length, length, out);
    } else {
        const std::size_t budget = room - (sizeof kGap - 1);
        const std::size_t headRoom = budget / 2, tailRoom = budget - budget / 2;
        std::size_t head = 0, headShown = 0;
        for (Unit unit = UnitAt(bytes, 0, length); headShown + unit.shown <= headRoom;
             unit = UnitAt(bytes, head, length)) {
            headShown += unit.shown;
            head += unit.bytes;
        }
        // The tail starts at the first unit past the head after which the rest fits its room.
        std::size_t tail = head, before = headShown;
        while (shown - before > tailRoom) {
            const Unit unit = UnitAt(bytes, tail, length);
            before += unit.shown;
            tail += unit.bytes;
        }
        end = Escape(bytes, 0, head, length, out);
        std::memcpy(end, kGap, sizeof kGap - 1);
        end = Escape(bytes, tail, length, length, end + sizeof kGap - 1);
    }
    *end = '\0';
    return static_cast<std::size_t>(end - out);
}

// The line for `what` and `text`, newline and all, into `line`.
void FormatLine(const char* what, std::size_t whatLength, const char* text,
                char (&line)[kNameRoom + kTextRoom + 4]) {
    std::size_t length = Show(what, whatLength, kNameRoom, line);
    line[length++] = ':';
    line[length++] = ' ';
    length += Show(text, std::strlen(text), kTextRoom, line + length);
    line[length++] = '\n';
    line[length] = '\0';
}

} // namespace

std::string ShownName(const char* name) {
    char shown[kNameRoom + 1];
    return std::string(shown, Show(name ? name : "", name ? std::strlen(name) : 0, kNameRoom, shown));
}

std::string ShownName(const char* name, std::size_t room) {
    room = room < 8 ? 8 : room;
    std::string shown(room + 1, '\0');
    shown.resize(Show(name ? name : "", name ? std::strlen(name) : 0, room, shown.data()));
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
    FormatLine(what ? what : "", what ? std::strlen(what) : 0, text, line);
    std::fputs(line, stderr);
}

void ReportUnusableFile(const char* name, const char* reason) {
    ReportUnusableFile(std::string_view(name ? name : ""), reason);
}

void ReportUnusableFile(std::string_view name, const char* reason) {
    char line[kNameRoom + kTextRoom + 4];
    FormatLine(name.data(), name.size(), reason, line);
    std::fputs(line, stderr);
}

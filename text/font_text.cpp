// The decoding is strict: a byte sequence that is not well-formed UTF-8 (stray continuation bytes,
// overlong forms, surrogates, past U+10FFFF) gives one '?' per byte, never a guess.
#include "text/font_text.h"

namespace {

// Windows-1252 bytes 0x80-0x9F; 0 for the five it leaves unassigned.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char FontByte(char32_t c) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0xFF)) {
        return static_cast<char>(c);
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == c) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// The character starting at `s[i]` and its length in bytes; length 0 when it is not well-formed.
char32_t Decode(const std::string& s, std::size_t i, std::size_t& length) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    length = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    std::size_t count;
    char32_t c, least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + count > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < count; ++k) {
        const unsigned char next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    length = count;
    return c;
}

} // namespace

std::string FontText(const std::string& utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length;
        const char32_t c = Decode(utf8, i, length);
        bytes += length == 0 ? '?' : FontByte(c);
        i += length == 0 ? 1 : length;
    }
    return bytes;
}

// UTF-8 names as the bitmap font's Windows-1252 bytes: each character that the lists hold as its byte,
// every other one as '?', and each byte of a malformed sequence as one '?'.
#include <gtest/gtest.h>

#include "text/font_text.h"

#include <string>

namespace {

TEST(FontText, KeepsWhatTheListsHoldAndMarksTheRest) {
    const struct {
        const char* utf8;
        const char* font;
    } cases[] = {
        {"model.obj: Is a directory", "model.obj: Is a directory"},
        {"caf\xc3\xa9 \xc3\xbc.obj", "caf\xe9 \xfc.obj"},             // Latin-1 letters
        {"\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d", "\x80 \x93q\x94"}, // 1252's own: euro, quotes
        {"\xc3\xbf", "?"},                                            // y diaeresis: 0xFF is the colour code
        {"\xe5\x90\x8d\xe5\x89\x8d.obj", "??.obj"},                   // CJK, one '?' a character
        {"\xd0\x96 \xf0\x9f\x98\x80", "? ?"},                         // Cyrillic, an emoji
        {"\xc2\x85\x7f", "??"},                                       // control characters
        {"\x80 \xc3 \xc0\x80 \xed\xa0\x80 \xf5\x80\x80\x80", "? ? ?? ??? ????"}, // malformed
        {"a\xc3", "a?"},                                                         // cut short at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontText(c.utf8), c.font) << c.utf8;
    }
}

} // namespace

// The error line whatever the name: the reason and the newline kept for a name of any length (shortened
// in its middle, never inside a character or an escape), and control bytes shown as escapes.
#include <gtest/gtest.h>

#include "platform/report_error.h"

#include <cstdio>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

// What ReportError writes, caught from stderr.
std::string Reported(const std::string& what, const std::string& text) {
    std::fflush(stderr);
    char file[] = "/tmp/report-error-XXXXXX";
    const int fd = mkstemp(file);
    const int saved = dup(2);
    dup2(fd, 2);
    ReportError(what.c_str(), "%s", text.c_str());
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string line(1 << 16, '\0');
    line.resize(static_cast<std::size_t>(pread(fd, line.data(), line.size(), 0)));
    close(fd);
    unlink(file);
    return line;
}

// Valid UTF-8 with no control byte: what a terminal can be handed.
bool SafeText(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        if ((c < 0x20 || c == 0x7F) || (c >= 0x80 && c < 0xC0) || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

TEST(ReportError, ShortNamesAndTextsAreShownWholeWithControlBytesEscaped) {
    const struct {
        const char* what;
        const char* text;
        const char* line;
    } cases[] = {
        {"model.obj", "No such file or directory", "model.obj: No such file or directory\n"},
        {"/tmp/\x1b[31mRED\x07.obj", "Is a directory", "/tmp/\\x1b[31mRED\\x07.obj: Is a directory\n"},
        {"a\tb\rc\nd\x7f", "Not a regular file", "a\\x09b\\x0dc\\x0ad\\x7f: Not a regular file\n"},
        {"GLX", "Bad \x1b]0;title\x07 text", "GLX: Bad \\x1b]0;title\\x07 text\n"},
        {"caf\xc3\xa9 \xe2\x82\xac.obj", "Is a directory", "caf\xc3\xa9 \xe2\x82\xac.obj: Is a directory\n"},
        {"", "Failed", ": Failed\n"},
        // Bytes that are not well-formed UTF-8 (stray, overlong, cut short, a surrogate) and C1 controls
        // are escaped one by one; whole characters stay.
        {"bad\xff\xfe\x80.obj", "Is a directory", "bad\\xff\\xfe\\x80.obj: Is a directory\n"},
        {"over\xc0\xaf\xe0\x80\xaf.obj", "Failed", "over\\xc0\\xaf\\xe0\\x80\\xaf.obj: Failed\n"},
        {"cut\xc3.obj\xe2\x82", "Failed", "cut\\xc3.obj\\xe2\\x82: Failed\n"},
        {"sur\xed\xa0\x80\xf4\x90\x80\x80", "Failed", "sur\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80: Failed\n"},
        {"c1\xc2\x9b"
         "31m\xc2\x85.obj",
         "Failed",
         "c1\\xc2\\x9b"
         "31m\\xc2\\x85.obj: Failed\n"},
        {"\xf0\x9f\x97\xbf \xc2\xa0\xed\x9f\xbf.obj", "Failed",
         "\xf0\x9f\x97\xbf \xc2\xa0\xed\x9f\xbf.obj: Failed\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reported(c.what, c.text), c.line);
    }
}

TEST(ReportError, ALongNameIsShortenedInItsMiddleAndTheLineKeepsItsReason) {
    const std::string reason = "File name too long";
    const std::string ascii = "/" + std::string(10000, 'a') + "/end.obj";
    std::string accents, mixed, invalid;
    for (int i = 0; i < 4000; ++i) {
        accents += "\xc3\xa9\xe2\x82\xac";
        mixed += i % 3 == 0 ? "\x1b" : "\xc3\xa9";
        invalid += i % 3 == 0 ? "\xe2\x82" : i % 3 == 1 ? "\xff" : "\xe2\x82\xac";
    }
    // Each shifted by a byte, so that the cut falls at every place within a character or an escape.
    for (const std::string& what : {ascii, accents, "x" + accents, "xx" + accents, std::string(3000, '\x1b'),
                                    mixed, "x" + mixed, invalid, "x" + invalid}) {
        const std::string line = Reported(what, reason);
        SCOPED_TRACE(line.substr(0, 40));
        ASSERT_LT(line.size(), 700u);
        ASSERT_GT(line.size(), reason.size() + 3);
        EXPECT_EQ(line.substr(line.size() - reason.size() - 3), ": " + reason + "\n");
        const std::string name = line.substr(0, line.size() - reason.size() - 3);
        EXPECT_GT(name.size(), 200u) << "most of the room is used";
        EXPECT_TRUE(SafeText(name));
        EXPECT_TRUE(
            std::regex_match(name, std::regex(R"(([^\\]|\\x[0-9a-f]{2})*\.\.\.([^\\]|\\x[0-9a-f]{2})*)")))
            << "an escape cut";
        EXPECT_EQ(ShownName(what.c_str()), name);
    }
    // Head and tail both shown.
    const std::string line = Reported(ascii, reason);
    EXPECT_EQ(line.rfind("/aaa", 0), 0u);
    EXPECT_NE(line.find("aaa/end.obj: " + reason + "\n"), std::string::npos);
}

} // namespace

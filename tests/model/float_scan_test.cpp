// The loader's float scanner against the C library: for each text, ScanFloat takes the characters
// glibc's "%f" takes and gives strtof's value for them, bit for bit; ShortDecimal, the fast path, gives
// strtof's value or leaves the text to the general scan. A table of the forms and a few thousand random
// texts.
#include "model/float_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class StringInput {
  public:
    explicit StringInput(const std::string& text_) : text(text_) {}
    int Next() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : (++at, EOF); }
    void PushBack(int) { --at; }
    // The loader skips white space before it scans.
    void SkipSpace() {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
    }
    size_t Taken() const { return at; }

  private:
    const std::string& text;
    size_t at = 0;
};

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Empty when the scan of `text` matches glibc's sscanf and strtof; otherwise what differs.
std::string Disagreement(const std::string& text) {
    StringInput in(text);
    in.SkipSpace();
    float value = 0;
    const bool scanned = floatscan::ScanFloat(in, value);
    float expected = 0;
    int taken = -1;
    const bool matched = std::sscanf(text.c_str(), "%f%n", &expected, &taken) == 1;
    if (scanned != matched) {
        return scanned ? "scanned a number sscanf does not" : "no number where sscanf finds one";
    }
    if (!scanned) {
        return "";
    }
    if (in.Taken() != static_cast<size_t>(taken)) {
        return "took " + std::to_string(in.Taken()) + " characters, sscanf " + std::to_string(taken);
    }
    const float fromStrtof = std::strtof(text.substr(0, in.Taken()).c_str(), nullptr);
    if (Bits(value) != Bits(expected) || Bits(value) != Bits(fromStrtof)) {
        char line[160];
        std::snprintf(line, sizeof line, "value %a, sscanf %a, strtof %a", value, expected, fromStrtof);
        return line;
    }
    return "";
}

TEST(FloatScan, TakesWhatTheCLibraryTakes) {
    const char* const texts[] = {
        "0",
        "-0",
        "+1",
        "1.5",
        "-12.345",
        ".5",
        "5.",
        "1.5.5",
        "1e",
        "1e5",
        "2E+",
        "2E+3",
        "1e-3x",
        "-1e-50",
        "1e39",
        "-1e39",
        "3.4028235e38",
        "3.4028236e38",
        "1.4e-45",
        "7e-46",
        "0x",
        "0x.",
        "0x.8",
        "0X1P3",
        "0x1.8p1",
        "0x1p",
        "0x1p-",
        "0x1.fffffep127",
        "0x1p-149",
        "0xg",
        "nan",
        "-NaN",
        "nax",
        "inf",
        "-Inf",
        "infinity",
        "infin",
        "INFINITYx",
        "-",
        "+",
        ".",
        "-.",
        "e5",
        "x",
        "",
        "00000000000000000000000001.5",
        "123456789012345678901234567890",
        "0.1e1",
        "1.000000059604644775390625",
        "1.0000000596046447753906250000000000001",
        "16777217",
        "0.000000000000000000000000000000000000011754943",
        "9999999999999999999",
        "99999999999999999999",
        "1.17549435e-38",
        "4.9e-324",
        // Just above halfway between two floats, where the rounded double lies exactly halfway.
        "9.53675964865397e-7",
        "-953678011228476e-21",
    };
    for (const char* text : texts) {
        EXPECT_EQ(Disagreement(text), "") << "'" << text << "'";
    }
    // 5000 digits, and an exponent past any range.
    EXPECT_EQ(Disagreement("1" + std::string(5000, '0')), "");
    EXPECT_EQ(Disagreement("0." + std::string(5000, '0') + "1"), "");
    EXPECT_EQ(Disagreement("1e99999999999999999999"), "");
    EXPECT_EQ(Disagreement("1e-99999999999999999999"), "");
    // Halfway between 1 and the next float, then a non-zero digit past the 800 kept.
    EXPECT_EQ(Disagreement("1.000000059604644775390625" + std::string(1000, '0') + "1"), "");
}

TEST(FloatScan, RandomTextsAgreeWithTheCLibrary) {
    uint32_t seed = 20261222;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const std::string characters = "0123456789012345678901234567890123456789..eE+-xXpPafinty ";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        if (next() % 2 == 0) {
            // Mostly digits with a point and an exponent: the decimals a model file holds.
            text = next() % 4 == 0 ? "-" : "";
            for (uint32_t n = next() % 26; n > 0; --n) {
                text += static_cast<char>('0' + next() % 10);
            }
            text += ".";
            for (uint32_t n = next() % 26; n > 0; --n) {
                text += static_cast<char>('0' + next() % 10);
            }
            if (next() % 3 == 0) {
                text += "e" + std::to_string(static_cast<int>(next() % 100) - 50);
            }
        } else {
            for (uint32_t n = next() % 12; n > 0; --n) {
                text += characters[next() % characters.size()];
            }
        }
        ASSERT_EQ(Disagreement(text), "") << "'" << text << "'";
    }
}

// The fast path converts what it takes, or leaves it whole to the general scan.
TEST(FloatScan, ShortDecimalGivesStrtofsValueOrDeclines) {
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int converted = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = next() % 2 == 0 ? "-" : "";
        for (uint32_t n = next() % 12; n > 0; --n) {
            text += static_cast<char>('0' + next() % 10);
        }
        if (next() % 2 == 0) {
            text += ".";
            for (uint32_t n = next() % 12; n > 0; --n) {
                text += static_cast<char>('0' + next() % 10);
            }
        }
        text += next() % 5 == 0 ? "e1" : " ";
        const auto* start = reinterpret_cast<const unsigned char*>(text.data());
        const auto* p = start;
        float value = 0;
        if (!floatscan::ShortDecimal(p, start + text.size(), value)) {
            ASSERT_EQ(p, start);
            continue;
        }
        ++converted;
        char* end = nullptr;
        const float expected = std::strtof(text.c_str(), &end);
        ASSERT_EQ(p - start, end - text.c_str()) << text;
        ASSERT_EQ(Bits(value), Bits(expected)) << text;
    }
    EXPECT_GT(converted, 10000);
    // The held input's end, an exponent or "0x" next: declined.
    for (const char* text : {"1.5", "1.5e3 ", "0x1 ", "12345678901234567890 "}) {
        const auto* start = reinterpret_cast<const unsigned char*>(text);
        const auto* p = start;
        float value = 0;
        EXPECT_FALSE(floatscan::ShortDecimal(p, start + std::strlen(text), value)) << text;
    }
}

} // namespace

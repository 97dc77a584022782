// One float scanned as glibc's "%f" scans it, over any character source: the characters it takes and
// the value strtof gives for them. The loader's replay of the stream reading uses it; it reads no locale
// (the program keeps the "C" one) and knows nothing of files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace floatscan {

inline bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
// Case-folds ASCII letters for comparison with a lower-case letter; EOF stays EOF.
inline int Folded(int c) {
    return c | 0x20;
}

// The significant digits of a number being scanned, as 0.ddd... times base^exponent: enough of them
// to round any float correctly, and whether a non-zero digit was dropped after those.
class Digits {
  public:
    static constexpr int kMaxDecimal = 800;
    static constexpr int kMaxHex = 32;

    explicit Digits(bool hex_) : hex(hex_) {}

    void Add(int c, bool fraction);
    // strtof's value for the number, with `written` the exponent the text gives after 'e' or 'p'.
    float Value(bool negative, int64_t written) const;

  private:
    int step() const { return hex ? 4 : 1; }

    bool hex;
    int count = 0;
    bool sticky = false;
    // Base 10, or base 2 for hexadecimal digits (four per digit).
    int64_t exponent = 0;
    uint64_t mantissa = 0;
    char text[kMaxDecimal];
};

// mantissa × 10^power when one correctly rounded double operation gives it exactly and its rounding
// to float cannot differ from strtof's; false otherwise.
bool FastDecimal(uint64_t mantissa, int64_t power, float& value);

// The common decimal, [sign] digits [. digits] with at most 19 digits and no exponent, ended before
// `end`: converted in one pass with the value the general scan gives, `p` moved past it. False (and `p`
// unchanged) leaves it to the general scan.
bool ShortDecimal(const unsigned char*& p, const unsigned char* end, float& value);

// The characters of a decimal or hexadecimal number after its sign, taken while they can continue it.
class NumberText {
  public:
    // `first` is the first character after the sign; a leading "0x" is taken here.
    template <class Input> NumberText(Input& in, int& first);

    // Takes `c` when it continues the number.
    bool Take(int c);
    // False when what was taken is no number: nothing but "0x", or a point without digits.
    bool IsNumber() const { return gotDigit || (hex && gotDot); }
    float Value(bool negative) const;

  private:
    // A leading "0" that is not "0x" is a digit taken.
    template <class Input> static bool HexPrefix(Input& in, int& first, bool& zeroTaken);

    bool gotDigit = false;
    bool hex;
    bool gotDot = false;
    bool gotExponent = false;
    bool afterExponentChar = false;
    bool exponentNegative = false;
    bool exponentDigits = false;
    int64_t written = 0;
    Digits digits;
};

template <class Input> bool NumberText::HexPrefix(Input& in, int& first, bool& zeroTaken) {
    if (first != '0') {
        return false;
    }
    first = in.Next();
    if (Folded(first) == 'x') {
        first = in.Next();
        return true;
    }
    zeroTaken = true;
    return false;
}

template <class Input>
NumberText::NumberText(Input& in, int& first) : hex(HexPrefix(in, first, gotDigit)), digits(hex) {}

// The rest of "nan" or "inf"/"infinity"; a mismatching character is consumed, not pushed back.
template <class Input> bool ScanWord(Input& in, const char* rest) {
    for (; *rest != '\0'; ++rest) {
        if (Folded(in.Next()) != *rest) {
            return false;
        }
    }
    return true;
}

// "nan", "inf" or "infinity" after its first letter `c`.
template <class Input> bool ScanSpecial(Input& in, int c, bool negative, float& value) {
    if (Folded(c) == 'n') {
        if (!ScanWord(in, "an")) {
            return false;
        }
        value = std::strtof(negative ? "-nan" : "nan", nullptr);
        return true;
    }
    if (!ScanWord(in, "nf")) {
        return false;
    }
    c = in.Next();
    if (Folded(c) == 'i') {
        if (!ScanWord(in, "nity")) {
            return false;
        }
    } else {
        in.PushBack(c);
    }
    value = std::strtof(negative ? "-inf" : "inf", nullptr);
    return true;
}

// %f after its white space: sign, "nan", "inf"/"infinity", hexadecimal and decimal forms. `in` gives
// Next() (EOF at the end) and PushBack(c), which undoes the Next that returned c. Characters are taken
// while they can continue a number, and the value is strtof's for what was taken, which may use only a
// prefix of it ("1e" is 1).
template <class Input> bool ScanFloat(Input& in, float& value) {
    int c = in.Next();
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = in.Next();
    }
    if (c == EOF) {
        return false;
    }
    if (Folded(c) == 'n' || Folded(c) == 'i') {
        return ScanSpecial(in, c, negative, value);
    }
    NumberText number(in, c);
    for (; number.Take(c); c = in.Next()) {
    }
    in.PushBack(c);
    if (!number.IsNumber()) {
        return false;
    }
    value = number.Value(negative);
    return true;
}

} // namespace floatscan

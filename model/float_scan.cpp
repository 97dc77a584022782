// The float scanner's digit keeping and conversions: a fast exact path for short decimals, strtof on a
// canonical text for everything else, so that every value is the C library's.
#include "model/float_scan.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace floatscan {

namespace {

bool IsHexDigit(int c) {
    return IsDigit(c) || (Folded(c) >= 'a' && Folded(c) <= 'f');
}
int HexValue(int c) {
    return IsDigit(c) ? c - '0' : Folded(c) - 'a' + 10;
}

} // namespace

void Digits::Add(int c, bool fraction) {
    const int digit = hex ? HexValue(c) : c - '0';
    if (count == 0 && digit == 0) {
        if (fraction) {
            exponent -= step();
        }
        return;
    }
    if (!fraction) {
        exponent += step();
    }
    if (count < (hex ? kMaxHex : kMaxDecimal)) {
        text[count++] = static_cast<char>(c);
        if (!hex && count <= 19) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(digit);
        }
    } else if (digit != 0) {
        sticky = true;
    }
}

float Digits::Value(bool negative, int64_t written) const {
    if (count == 0) {
        return negative ? -0.0f : 0.0f;
    }
    if (!hex && count <= 19) {
        float value;
        if (FastDecimal(mantissa, exponent - count + written, value)) {
            return negative ? -value : value;
        }
    }
    // Past a million the exponent makes every such number 0 or infinite.
    const long long scale = std::clamp<int64_t>(exponent + written, -1000000, 1000000);
    char canonical[kMaxDecimal + 32];
    std::snprintf(canonical, sizeof canonical, "%s0%s.%.*s%s%c%lld", negative ? "-" : "", hex ? "x" : "",
                  count, text, sticky ? "1" : "", hex ? 'p' : 'e', scale);
    return std::strtof(canonical, nullptr);
}

// Few digits and a small power of ten: one correctly rounded double operation gives the number exactly,
// and rounding that double to float agrees with strtof unless it lies halfway between two floats.
bool FastDecimal(uint64_t mantissa, int64_t power, float& value) {
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (mantissa > (uint64_t{1} << 53) || power < -22 || power > 22) {
        return false;
    }
    double scaled = static_cast<double>(mantissa);
    scaled = power < 0 ? scaled / kPowers[-power] : scaled * kPowers[power];
    if ((std::bit_cast<uint64_t>(scaled) & 0x1FFFFFFFu) == 0x10000000u) {
        return false;
    }
    value = static_cast<float>(scaled);
    return true;
}

bool ShortDecimal(const unsigned char*& start, const unsigned char* end, float& value) {
    const unsigned char* p = start;
    if (p == end) {
        return false;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    for (; p < end && IsDigit(*p); ++p) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        ++digits;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            ++decimals;
        }
        digits += decimals;
    }
    // No digit, more than fit in the mantissa, the end of the held input, an exponent or "0x" next:
    // the general scan decides.
    if (digits == 0 || digits > 19 || p == end || Folded(*p) == 'e' || Folded(*p) == 'x') {
        return false;
    }
    if (mantissa == 0) {
        value = negative ? -0.0f : 0.0f;
    } else if (!FastDecimal(mantissa, -decimals, value)) {
        return false;
    } else if (negative) {
        value = -value;
    }
    start = p;
    return true;
}

bool NumberText::Take(int c) {
    bool isExponentChar = false;
    if (IsDigit(c) || (hex && !gotExponent && IsHexDigit(c))) {
        gotDigit = true;
        if (gotExponent) {
            exponentDigits = true;
            written = std::min<int64_t>(written * 10 + (c - '0'), 100000);
        } else {
            digits.Add(c, gotDot);
        }
    } else if (afterExponentChar && (c == '-' || c == '+')) {
        exponentNegative = c == '-';
    } else if (gotDigit && !gotExponent && Folded(c) == (hex ? 'p' : 'e')) {
        gotExponent = true;
        gotDot = true;
        isExponentChar = true;
    } else if (!gotDot && c == '.') {
        gotDot = true;
    } else {
        return false;
    }
    afterExponentChar = isExponentChar;
    return true;
}

float NumberText::Value(bool negative) const {
    // An exponent without digits is not part of the number.
    const int64_t exponent = exponentDigits ? (exponentNegative ? -written : written) : 0;
    return digits.Value(negative, exponent);
}

} // namespace floatscan

/*
 * Converts text to 32-bit integers with one shared scanner. ScanNumber skips white space and a
 * sign, then builds the digits in 64 bits and stops growing the value once it passes a limit. Each
 * public function then turns that scan into a value, an exception or a saturated result.
 */
#include "component/agent/NumberText.h"

#include <limits>
#include <stdexcept>

namespace agent {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

struct Scan {
    bool negative = false;
    bool anyDigit = false;
    bool overflow = false;     // beyond `limit`
    std::uint64_t value = 0;   // capped at limit + 1
};

// Once overflow is set the value stops growing, so with a limit of at most 2^32 and base 16 it
// stays below 2^37 and cannot wrap. Later digits are still consumed.
Scan ScanNumber(std::string_view text, int base, bool allowMinus, std::uint64_t limit) {
    Scan s;
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    // '-' is taken only when allowMinus is set, so for the unsigned parsers "-5" has no digit and
    // throws invalid_argument.
    if (i < text.size() && (text[i] == '+' || (allowMinus && text[i] == '-'))) {
        s.negative = text[i] == '-';
        ++i;
    }
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i], base);
        if (d < 0) break;
        s.anyDigit = true;
        if (!s.overflow) {
            s.value = s.value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
            if (s.value > limit) s.overflow = true;
        }
    }
    return s;
}

std::uint32_t ParseUnsigned(std::string_view text, int base) {
    const Scan s = ScanNumber(text, base, false, std::numeric_limits<std::uint32_t>::max());
    if (!s.anyDigit) throw std::invalid_argument("invalid stoul argument");
    if (s.overflow) throw std::out_of_range("stoul argument out of range");
    return static_cast<std::uint32_t>(s.value);
}

}  // namespace

std::int32_t ParseInt32(std::string_view text) {
    // The magnitude of INT32_MIN is one more than INT32_MAX.
    const std::uint64_t limit = std::uint64_t{1} << 31;
    const Scan s = ScanNumber(text, 10, true, limit);
    if (!s.anyDigit) throw std::invalid_argument("invalid stoi argument");
    // "-2147483648" scans to 2^31 without overflow and is accepted as INT32_MIN; "2147483648"
    // scans to the same value and is rejected.
    if (s.overflow || (!s.negative && s.value == limit)) throw std::out_of_range("stoi argument out of range");
    // Negation goes through int64 because 2^31 has no positive int32.
    return s.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(s.value))
                      : static_cast<std::int32_t>(s.value);
}

std::uint32_t ParseUInt32(std::string_view text) { return ParseUnsigned(text, 10); }

std::uint32_t ParseHexUInt32(std::string_view text) { return ParseUnsigned(text, 16); }

std::int32_t AtoiInt32(std::string_view text) {
    const std::uint64_t limit = std::uint64_t{1} << 31;
    const Scan s = ScanNumber(text, 10, true, limit);
    if (s.negative) {
        return s.overflow ? std::numeric_limits<std::int32_t>::min()
                          : static_cast<std::int32_t>(-static_cast<std::int64_t>(s.value));
    }
    // "9999999999" gives INT32_MAX and "-9999999999" INT32_MIN; text without digits leaves value 0
    // and gives 0.
    return (s.overflow || s.value == limit) ? std::numeric_limits<std::int32_t>::max()
                                            : static_cast<std::int32_t>(s.value);
}

}  // namespace agent

/*
 * Converts UTF-8 to Windows-1251 one code point at a time: NextCodePoint decodes a code point and
 * advances the view, and ToCp1251 maps it to a single byte. ASCII maps to itself, U+0410..U+044F
 * maps by offset, and other code points are searched in the 0x80..0xBF table; anything unmatched
 * becomes '?'.
 */
#include "component/Cp1251.h"

#include <cstdint>

namespace component {

namespace {

// Code points of the bytes 0x80..0xBF (0x98 is unassigned); 0xC0..0xFF are
// U+0410..U+044F in order.
constexpr std::uint16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char ToCp1251(std::uint32_t codePoint) {
    if (codePoint < 0x80) return static_cast<char>(codePoint);
    if (codePoint >= 0x0410 && codePoint <= 0x044F)
        return static_cast<char>(0xC0 + (codePoint - 0x0410));
    for (unsigned i = 0; i < 64; ++i)
        if (kUpperHalf[i] != 0 && kUpperHalf[i] == codePoint) return static_cast<char>(0x80 + i);
    return '?';
}

// One code point from the front of `text`; advances past what it used.
std::uint32_t NextCodePoint(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    // The lead byte gives the count of continuation bytes: 0xC3 gives 1 and 0xE2 gives 2, while a
    // stray continuation byte or a lead of 0xF8 and above gives 4, which is treated as invalid.
    std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
                                        : (lead & 0xF8) == 0xF0 ? 3 : 4;
    // An invalid lead, or a sequence longer than the bytes left (such as a lone 0xD0 at the end),
    // consumes one byte and yields U+FFFD, which ToCp1251 turns into '?'.
    if (extra == 4 || extra >= text.size()) {
        text.remove_prefix(1);
        return extra == 0 ? lead : 0xFFFD;
    }
    // The mask keeps the lead's payload bits: 0x3F >> 1 = 0x1F for two-byte sequences and 0x0F for
    // three-byte ones.
    std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            // Only the bytes before the bad continuation byte are consumed, so decoding restarts
            // at that byte.
            text.remove_prefix(i);
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    text.remove_prefix(extra + 1);
    return cp;
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    // Each code point takes at least one input byte and gives exactly one output byte, so the
    // output is never longer than the input.
    out.reserve(utf8.size());
    while (!utf8.empty()) out.push_back(ToCp1251(NextCodePoint(utf8)));
    return out;
}

}  // namespace component

/*
 * Converts between UTF-8 and UTF-16 by hand, one code point at a time. Decoding checks each
 * sequence and puts U+FFFD in place of a malformed one. Encoding joins surrogate pairs and
 * replaces lone surrogates. The convenience overloads take whole strings, or measure a terminated
 * one, and call the length-based pair.
 */
#include "adapters/common/WideText.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads one code point at `pos` and advances past it; a malformed sequence
// (bad lead, missing or bad continuation, overlong form, surrogate, beyond
// U+10FFFF) yields U+FFFD and advances by the bytes it spoiled.
char32_t nextCodePoint(const unsigned char* text, std::size_t length, std::size_t& pos) {
    const unsigned lead = text[pos++];
    if (lead < 0x80) return lead;
    std::size_t extra;
    char32_t cp;
    char32_t minimum;
    // Leads C0 and C1 are excluded because they can only start overlong two-byte forms; leads from
    // F5 up would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (std::size_t i = 0; i < extra; ++i) {
        // On a bad or missing continuation byte, pos stays on that byte, so it is read again as a
        // new lead.
        if (pos >= length || (text[pos] & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (text[pos++] & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, but a three-byte form must reach
    // at least 0x800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace

void utf8ToWide(const char* text, std::ptrdiff_t length, WideString& out, bool append) {
    if (!append) out.clear();
    if (text == nullptr || length <= 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const auto size = static_cast<std::size_t>(length);
    // Each byte yields at most one UTF-16 unit, so reserving the byte count is enough.
    out.reserve(out.size() + size);
    for (std::size_t pos = 0; pos < size;) {
        const char32_t cp = nextCodePoint(bytes, size, pos);
        if (cp >= 0x10000) {
            // For U+1F600: 0x1F600 - 0x10000 = 0xF600, high 0xD800 + 0x3D = 0xD83D, low 0xDC00 +
            // 0x200 = 0xDE00.
            out.push_back(static_cast<WCHAR_T>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<WCHAR_T>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<WCHAR_T>(cp));
        }
    }
}

void wideToUtf8(const WCHAR_T* text, std::ptrdiff_t length, std::string& out, bool append) {
    if (!append) out.clear();
    if (text == nullptr || length <= 0) return;
    const auto size = static_cast<std::size_t>(length);
    // This reserve is only a lower bound, since one unit may take up to three bytes.
    out.reserve(out.size() + size);
    for (std::size_t i = 0; i < size; ++i) {
        char32_t cp = static_cast<std::uint16_t>(text[i]);
        // A high surrogate joins only a low surrogate that follows it; otherwise it falls through
        // as a lone one.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < size) {
            const char32_t low = static_cast<std::uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = kReplacement;  // a lone surrogate
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

WideString utf8ToWide(const std::string& text) {
    WideString out;
    utf8ToWide(text.data(), static_cast<std::ptrdiff_t>(text.size()), out);
    return out;
}

std::string wideToUtf8(const WideString& text) {
    std::string out;
    wideToUtf8(text.data(), static_cast<std::ptrdiff_t>(text.size()), out);
    return out;
}

// Counts units up to the terminating zero; null counts as zero.
std::size_t wideLength(const WCHAR_T* text) {
    std::size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) ++n;
    }
    return n;
}

std::string wideToUtf8(const WCHAR_T* text) {
    std::string out;
    wideToUtf8(text, static_cast<std::ptrdiff_t>(wideLength(text)), out);
    return out;
}

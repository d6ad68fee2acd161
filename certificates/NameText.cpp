/*
 * Converts one name attribute value to zero-terminated narrow text, choosing the conversion by its
 * tag. UTF8String is read one code point at a time through NextUtf8 and mapped to Windows-1251.
 * BMPString is assembled into UTF-16 units and handed to the ANSI code page. Every other tag is
 * copied octet for octet. The caller's size checks bound both helpers: content is at most
 * kMaxNameValue octets, and the text counter stops at kMaxNameText, which leaves one slot for the
 * zero.
 */
#include "certificates/NameText.h"

#include <cstring>

#include "certificates/Asn1Descriptor.h"
#include "certificates/Windows1251.h"

namespace certificates {
namespace {

// The code point of the UTF-8 sequence at `in[*pos]`, advancing past it; a
// broken, overlong or surrogate sequence answers false after one octet.
bool NextUtf8(const std::uint8_t* in, std::uint32_t length, std::uint32_t* pos, std::uint32_t* codePoint) {
    // Callers keep *pos below length, so the lead octet is always readable; it is consumed even
    // when the sequence then fails, which lets the caller skip exactly one octet.
    const std::uint8_t lead = in[(*pos)++];
    if (lead < 0x80) {
        *codePoint = lead;
        return true;
    }
    std::uint32_t more = 0;
    std::uint32_t cp = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second octet
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0Fu;
        // The narrowed second-octet range is what rejects overlong forms and surrogates: after E0
        // it must be A0..BF, after ED 80..9F (keeping out D800..DFFF), after F0 90..BF, and after
        // F4 80..8F (capping at U+10FFFF).
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Continuation octets 80..BF, the leads C0 and C1, and F5 and above cannot start a
        // sequence.
        return false;
    }
    if (length - *pos < more) return false;
    for (std::uint32_t i = 0; i < more; ++i) {
        const std::uint8_t octet = in[*pos + i];
        if (i == 0 ? (octet < low || octet > high) : (octet < 0x80 || octet > 0xBF)) return false;
        // Example: D0 96 gives cp 0x10 from the lead, then (0x10 << 6) | 0x16 = 0x416, which
        // ToWindows1251 maps to 0xC6.
        cp = (cp << 6) | (octet & 0x3Fu);
    }
    *pos += more;
    *codePoint = cp;
    return true;
}

rc::ResultCode Utf8ToWindows1251(const std::uint8_t* in, std::uint32_t length, char* text, std::uint32_t* n) {
    std::uint32_t pos = 0;
    while (pos < length) {
        std::uint32_t codePoint = 0;
        std::uint8_t octet = 0;
        // Unmappable or broken characters are dropped rather than reported, so the text can hold
        // fewer characters than the input.
        if (!NextUtf8(in, length, &pos, &codePoint) || !ToWindows1251(codePoint, &octet)) continue;
        // Checking before the write keeps index kMaxNameText free for the terminating zero that
        // NameValueToText adds.
        if (*n == kMaxNameText) return rc::RC_BUFFER_TOO_SMALL;
        text[(*n)++] = static_cast<char>(octet);
    }
    return rc::RC_OK;
}

rc::ResultCode BmpToAnsi(const std::uint8_t* in, std::uint32_t length, const AnsiCodePage& ansi, char* text,
                         std::uint32_t* n) {
    // Big-endian UTF-16; an odd last octet is ignored.
    const std::uint32_t count = length / 2;
    // 512 units are enough because NameValueToText has already refused content longer than
    // kMaxNameValue.
    char16_t units[kMaxNameValue / 2];
    for (std::uint32_t i = 0; i < count; ++i) {
        units[i] = static_cast<char16_t>((in[2 * i] << 8) | in[2 * i + 1]);
    }
    return ansi.FromUtf16(units, count, text, kMaxNameText, n);
}

}  // namespace

rc::ResultCode NameValueToText(std::uint32_t tagNumber, const std::uint8_t* content, std::uint32_t length,
                               const AnsiCodePage& ansi, char* text, std::uint32_t* textLength) {
    if ((content == nullptr && length > 0) || text == nullptr || textLength == nullptr) {
        return rc::RC_INVALID_ARGUMENT;
    }
    // This is checked before any branch is chosen, so the BMPString buffer cannot overflow; a
    // 1024-octet UTF-8 value can still succeed when multi-octet characters shrink it.
    if (length > kMaxNameValue) return rc::RC_BUFFER_TOO_SMALL;
    std::uint32_t n = 0;
    rc::ResultCode code = rc::RC_OK;
    if (tagNumber == ASN1_UTF8_STRING) {
        code = Utf8ToWindows1251(content, length, text, &n);
    } else if (tagNumber == ASN1_BMP_STRING) {
        code = BmpToAnsi(content, length, ansi, text, &n);
    } else if (length > kMaxNameText) {
        code = rc::RC_BUFFER_TOO_SMALL;
    } else {
        if (length > 0) std::memcpy(text, content, length);
        n = length;
    }
    // On failure neither the terminator nor *textLength is written.
    if (code != rc::RC_OK) return code;
    text[n] = '\0';
    *textLength = n;
    return rc::RC_OK;
}

}  // namespace certificates

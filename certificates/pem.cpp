/*
 * Turns PEM text into DER octets. PemToDer takes the region after the first BEGIN marker's line
 * and before the next END marker, falling back to the whole text. It decodes that region four
 * characters at a time with Base64DecodeQuad into a scratch block sized from the region, then
 * hands the block to the two-call copy. Decoding into scratch first is what lets the output share
 * memory with the text and keeps the output unwritten on failure.
 */
#include "certificates/pem.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "certificates/BlockMemory.h"
#include "certificates/TwoCallCopy.h"

namespace certificates {
namespace {

// Both markers are 64 or above, which is how Base64DecodeQuad tells them apart from the six-bit
// digit values.
constexpr std::uint8_t kNotBase64 = 0xFE;
constexpr std::uint8_t kPadding = 0xFF;

// The standard alphabet, each character also with bit 7 set.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) entry = kNotBase64;
    for (std::uint8_t i = 0; i < 64; ++i) {
        const auto c = static_cast<std::uint8_t>(kAlphabet[i]);
        table[c] = i;
        // Because each octet with bit 7 set decodes as its 7-bit character, such text is read as
        // base64 too.
        table[c | 0x80] = i;
    }
    table['='] = kPadding;
    table['=' | 0x80] = kPadding;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

bool MarkerAt(const char* text, std::uint32_t length, std::uint32_t pos, const char* marker) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(marker));
    // The marker must have at least one more octet after it.
    return length - pos > n && std::memcmp(text + pos, marker, n) == 0;
}

// Position of the first "-" at which one of the two markers stands, and the
// length of that marker; false when there is none.
bool FindMarker(const char* text, std::uint32_t from, std::uint32_t length, const char* plain, const char* spaced,
                std::uint32_t* at, std::uint32_t* markerLength) {
    for (std::uint32_t pos = from; pos < length; ++pos) {
        if (text[pos] != '-') continue;
        // The form without a space is tried first at each dash, so it wins when both would match
        // at the same position.
        for (const char* marker : {plain, spaced}) {
            if (MarkerAt(text, length, pos, marker)) {
                *at = pos;
                *markerLength = static_cast<std::uint32_t>(std::strlen(marker));
                return true;
            }
        }
    }
    return false;
}

bool IsSeparator(char c) { return c == '\r' || c == '\n' || c == ' '; }

}  // namespace

int Base64DecodeQuad(std::uint8_t* output, const char* input) {
    const std::uint8_t a = kDecode[static_cast<std::uint8_t>(input[0])];
    const std::uint8_t b = kDecode[static_cast<std::uint8_t>(input[1])];
    const std::uint8_t c = kDecode[static_cast<std::uint8_t>(input[2])];
    const std::uint8_t d = kDecode[static_cast<std::uint8_t>(input[3])];
    // The three octets are formed before validation, so invalid input still writes them; for
    // "TWE=", the values 19, 22 and 4 give 0x4D and 0x61 and the answer 2.
    output[0] = static_cast<std::uint8_t>((a << 2) | (b >> 4));
    output[1] = static_cast<std::uint8_t>((b << 4) | (c >> 2));
    output[2] = static_cast<std::uint8_t>((c << 6) | d);
    if (a >= 64 || b >= 64) return -1;
    // Only the plain "=" pads; its bit-7 twin is not padding.
    if (c >= 64) return input[2] == '=' && input[3] == '=' ? 1 : -1;
    // A fourth character outside the alphabet that is not the plain "=", such as its bit-7 twin,
    // makes the group invalid.
    if (d >= 64) return input[3] == '=' ? 2 : -1;
    return 3;
}

rc::ResultCode PemToDer(const char* text, std::uint32_t textLength, std::uint8_t* output, std::uint32_t* length) {
    if (text == nullptr || length == nullptr) return rc::RC_INVALID_ARGUMENT;

    std::uint32_t start = 0;
    std::uint32_t end = textLength;
    std::uint32_t begin = 0, beginLength = 0;
    if (FindMarker(text, 0, textLength, "-----BEGIN", "----- BEGIN", &begin, &beginLength)) {
        // The BEGIN line ends at the first line feed after the marker; without one, the whole text
        // is taken as the region.
        const void* lineFeed = std::memchr(text + begin + beginLength, '\n', textLength - begin - beginLength);
        if (lineFeed != nullptr) {
            std::uint32_t pos = static_cast<std::uint32_t>(static_cast<const char*>(lineFeed) - text) + 1;
            while (pos < textLength && IsSeparator(text[pos])) ++pos;
            // If only separators follow the BEGIN line, the whole text stays the region.
            if (pos < textLength) {
                start = pos;
                std::uint32_t endMarker = 0, endLength = 0;
                // Without an END marker the region runs to the end of the text.
                if (FindMarker(text, start, textLength, "-----END", "----- END", &endMarker, &endLength)) {
                    end = endMarker;
                }
            }
        }
    }

    // This also rejects an empty region, since base64 always comes in groups of four.
    if (end - start < 4) return rc::RC_BAD_PEM;
    const std::uint32_t regionLength = end - start;
    // Each group of four yields at most three octets, so this leaves room to spare; a 64-character
    // region gets 78 octets for at most 48 decoded.
    const std::size_t capacity = (static_cast<std::size_t>(regionLength) / 4 + 10) * 3;
    UniqueBlock work(static_cast<std::uint8_t*>(AllocateBlock(capacity)));
    if (!work) return rc::RC_NO_MEMORY;

    std::uint32_t decoded = 0;
    std::uint32_t pos = start;
    while (pos < end) {
        // Separators are skipped only between groups, so a line break inside a group, or a
        // trailing fragment shorter than four characters, fails here or in the decode.
        if (end - pos < 4) return rc::RC_BAD_PEM;
        const int n = Base64DecodeQuad(work.get() + decoded, text + pos);
        if (n < 0) return rc::RC_BAD_PEM;
        decoded += static_cast<std::uint32_t>(n);
        pos += 4;
        while (pos < end && IsSeparator(text[pos])) ++pos;
        if (n < 3 && pos < end) return rc::RC_BAD_PEM;  // padding only ends the text
    }

    // The whole text is decoded even on a size query; needed and written are both the decoded
    // count, since DER has no terminator.
    return TwoCallCopy(work.get(), decoded, decoded, output, length);
}

}  // namespace certificates

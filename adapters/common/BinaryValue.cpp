/*
 * Recognises the binary-value marker and encodes and decodes the base64 that follows it. At
 * compile time, one table is built that maps each byte to its sextet or to pad, skip or bad, and
 * four more hold each sextet already shifted into its place in a 24-bit group. Encoding writes
 * groups of three bytes and puts a CR LF before the group that would start a 65th column. Decoding
 * takes whole clean groups through the shifted tables and falls back to one character at a time
 * for line breaks, padding and errors.
 */
#include "adapters/common/BinaryValue.h"

#include <array>
#include <cstdint>
#include <cstring>

const char BinaryValueMarker[] = "6B765706-BAA6-4262-9A0D-985DB1774C92";
static_assert(sizeof(BinaryValueMarker) == BinaryValueMarkerLength + 1, "marker length");

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 64;

// Values above the sextets 0..63 mark '=', a CR or LF to skip, and any other byte.
constexpr std::uint8_t kPad = 64;
constexpr std::uint8_t kSkip = 65;
constexpr std::uint8_t kBad = 255;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) entry = kBad;
    // Each alphabet character maps to its index, e.g. 'A' to 0 and '/' to 63.
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    table['='] = kPad;
    table['\r'] = kSkip;
    table['\n'] = kSkip;
    return table;
}

constexpr auto kDecode = makeDecodeTable();

// Whole groups are read with each character's sextet already shifted to its
// place, so a group is the OR of four lookups; a character that is no
// sextet sets bit 31 instead.
constexpr std::uint32_t kNotSextet = 0x80000000u;

constexpr std::array<std::uint32_t, 256> makeShiftedTable(int shift) {
    std::array<std::uint32_t, 256> table{};
    // Pad, skip and bad all become kNotSextet, so the fast path stops at a line break or '=' and
    // leaves it to the per-character path.
    for (std::size_t i = 0; i < 256; ++i) table[i] = kDecode[i] < 64 ? std::uint32_t{kDecode[i]} << shift : kNotSextet;
    return table;
}

constexpr auto kSextet0 = makeShiftedTable(18);
constexpr auto kSextet1 = makeShiftedTable(12);
constexpr auto kSextet2 = makeShiftedTable(6);
constexpr auto kSextet3 = makeShiftedTable(0);

}  // namespace

bool isBinaryValue(const char* text, std::size_t length) {
    return text != nullptr && length >= BinaryValueMarkerLength &&
           std::memcmp(text, BinaryValueMarker, BinaryValueMarkerLength) == 0;
}

std::string base64Encode(const unsigned char* bytes, std::size_t length) {
    // Lines of 64 characters (16 groups) joined by CR LF, none after the last.
    const std::size_t plain = (length + 2) / 3 * 4;
    // E.g. 48 bytes make 64 characters and no break; 49 bytes make 68 characters and one break, 70
    // in all.
    const std::size_t breaks = plain == 0 ? 0 : (plain - 1) / kLineLength;
    std::string text(plain + 2 * breaks, '\0');
    char* out = &text[0];
    std::size_t column = 0;
    const auto lineBreak = [&] {
        // A break is written only before a group that starts a new line, so the text never ends
        // with one.
        if (column == kLineLength) {
            *out++ = '\r';
            *out++ = '\n';
            column = 0;
        }
        column += 4;
    };
    std::size_t i = 0;
    for (; length - i >= 3; i += 3) {
        lineBreak();
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = kAlphabet[(v >> 6) & 63];
        out[3] = kAlphabet[v & 63];
        out += 4;
    }
    if (length - i != 0) {
        lineBreak();
        const bool two = length - i == 2;
        // One leftover byte gives two characters and two '=', two leftover bytes give three
        // characters and one '='.
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (two ? std::uint32_t{bytes[i + 1]} << 8 : 0u);
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = two ? kAlphabet[(v >> 6) & 63] : '=';
        out[3] = '=';
    }
    return text;
}

bool base64Decode(const char* text, std::size_t length, std::string& out) {
    // At most three bytes for every four characters.
    out.assign(length / 4 * 3, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    unsigned char* const begin = reinterpret_cast<unsigned char*>(&out[0]);
    unsigned char* at = begin;
    std::uint8_t group[4];
    std::size_t inGroup = 0;
    std::size_t padding = 0;
    bool ended = false;  // a padded group has been completed
    std::size_t i = 0;
    while (i < length) {
        if (inGroup == 0 && !ended) {
            // Whole groups of four sextets, the common case.
            while (length - i >= 4) {
                const std::uint32_t v =
                    kSextet0[in[i]] | kSextet1[in[i + 1]] | kSextet2[in[i + 2]] | kSextet3[in[i + 3]];
                // A non-sextet anywhere in the four leaves all four unconsumed for the slow path.
                if ((v & kNotSextet) != 0) break;
                at[0] = static_cast<unsigned char>(v >> 16);
                at[1] = static_cast<unsigned char>(v >> 8);
                at[2] = static_cast<unsigned char>(v);
                at += 3;
                i += 4;
            }
            if (i == length) break;
        }
        const std::uint8_t c = kDecode[in[i++]];
        if (c == kSkip) continue;
        // Once a padded group is complete, any character other than CR or LF is refused.
        if (c == kBad || ended) {
            out.clear();
            return false;
        }
        if (c == kPad) {
            if (inGroup < 2) {  // "=" can only stand third or fourth
                out.clear();
                return false;
            }
            ++padding;
        } else if (padding != 0) {  // a sextet after padding began
            out.clear();
            return false;
        }
        group[inGroup++] = c;
        if (inGroup == 4) {
            // Padding sextets count as zero; e.g. sextets 16 and 16 with two pads give v =
            // 0x410000 and the single byte 0x41.
            const std::uint32_t v = (std::uint32_t{group[0]} << 18) | (std::uint32_t{group[1]} << 12) |
                                    (std::uint32_t{padding >= 2 ? std::uint8_t{0} : group[2]} << 6) |
                                    (padding >= 1 ? 0u : group[3]);
            *at++ = static_cast<unsigned char>(v >> 16);
            if (padding < 2) *at++ = static_cast<unsigned char>(v >> 8);
            if (padding < 1) *at++ = static_cast<unsigned char>(v);
            ended = padding != 0;
            inGroup = 0;
        }
    }
    // A trailing group of one to three characters without its padding is refused.
    if (inGroup != 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(at - begin));
    return true;
}

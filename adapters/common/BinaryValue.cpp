#include "adapters/common/BinaryValue.h"

#include <array>
#include <cstdint>
#include <cstring>

const char BinaryValueMarker[] = "6B765706-BAA6-4262-9A0D-985DB1774C92";
static_assert(sizeof(BinaryValueMarker) == BinaryValueMarkerLength + 1, "marker length");

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 64;

constexpr std::uint8_t kPad = 64;
constexpr std::uint8_t kSkip = 65;
constexpr std::uint8_t kBad = 255;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) entry = kBad;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    table['='] = kPad;
    table['\r'] = kSkip;
    table['\n'] = kSkip;
    return table;
}

constexpr auto kDecode = makeDecodeTable();

}  // namespace

bool isBinaryValue(const char* text, std::size_t length) {
    return text != nullptr && length >= BinaryValueMarkerLength &&
           std::memcmp(text, BinaryValueMarker, BinaryValueMarkerLength) == 0;
}

std::string base64Encode(const unsigned char* bytes, std::size_t length) {
    std::string plain;
    plain.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        plain += kAlphabet[(v >> 18) & 63];
        plain += kAlphabet[(v >> 12) & 63];
        plain += kAlphabet[(v >> 6) & 63];
        plain += kAlphabet[v & 63];
    }
    if (length - i == 1) {
        const std::uint32_t v = bytes[i] << 16;
        plain += kAlphabet[(v >> 18) & 63];
        plain += kAlphabet[(v >> 12) & 63];
        plain += "==";
    } else if (length - i == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        plain += kAlphabet[(v >> 18) & 63];
        plain += kAlphabet[(v >> 12) & 63];
        plain += kAlphabet[(v >> 6) & 63];
        plain += '=';
    }
    if (plain.size() <= kLineLength) return plain;
    std::string lines;
    lines.reserve(plain.size() + plain.size() / kLineLength * 2);
    for (std::size_t at = 0; at < plain.size(); at += kLineLength) {
        if (at != 0) lines += "\r\n";
        lines.append(plain, at, kLineLength);
    }
    return lines;
}

bool base64Decode(const char* text, std::size_t length, std::string& out) {
    out.clear();
    out.reserve(length / 4 * 3);
    std::uint8_t group[4];
    std::size_t inGroup = 0;
    std::size_t padding = 0;
    bool ended = false;  // a padded group has been completed
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t c = kDecode[static_cast<unsigned char>(text[i])];
        if (c == kSkip) continue;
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
            const std::uint32_t v = (group[0] << 18) | (group[1] << 12) |
                                    ((padding >= 2 ? 0 : group[2]) << 6) |
                                    (padding >= 1 ? 0 : group[3]);
            out += static_cast<char>((v >> 16) & 0xFF);
            if (padding < 2) out += static_cast<char>((v >> 8) & 0xFF);
            if (padding < 1) out += static_cast<char>(v & 0xFF);
            ended = padding != 0;
            inGroup = 0;
        }
    }
    if (inGroup != 0) {
        out.clear();
        return false;
    }
    return true;
}

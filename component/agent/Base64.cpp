#include "component/agent/Base64.h"

#include <array>
#include <climits>
#include <cstddef>

#include "component/ResultCode.h"

namespace agent {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decoding classes: 0..63 the sextet, then the characters with a role of
// their own; everything else is refused.
constexpr std::uint8_t kPad = 64;
constexpr std::uint8_t kCr = 65;
constexpr std::uint8_t kLf = 66;
constexpr std::uint8_t kBad = 255;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) entry = kBad;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    table['='] = kPad;
    table['\r'] = kCr;
    table['\n'] = kLf;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

// The second pass reads whole groups: each character's sextet already
// shifted to its place in the group, so a group is the OR of four lookups.
// A character that is no sextet sets bit 31 instead.
constexpr std::uint32_t kNotSextet = 0x80000000u;

constexpr std::array<std::uint32_t, 256> MakeShiftedTable(int shift) {
    std::array<std::uint32_t, 256> table{};
    for (std::size_t i = 0; i < 256; ++i) {
        table[i] = kDecode[i] < 64 ? std::uint32_t{kDecode[i]} << shift : kNotSextet;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kSextet0 = MakeShiftedTable(18);
constexpr std::array<std::uint32_t, 256> kSextet1 = MakeShiftedTable(12);
constexpr std::array<std::uint32_t, 256> kSextet2 = MakeShiftedTable(6);
constexpr std::array<std::uint32_t, 256> kSextet3 = MakeShiftedTable(0);

// Whether the eight characters at `p` are all sextets (every other class
// has bit 6 or 7 set).
inline bool EightSextets(const unsigned char* p) {
    return (kDecode[p[0]] | kDecode[p[1]] | kDecode[p[2]] | kDecode[p[3]] | kDecode[p[4]] | kDecode[p[5]] |
            kDecode[p[6]] | kDecode[p[7]]) < 64;
}

// The three bytes of the group at `p`, or a value with kNotSextet set.
inline std::uint32_t Group(const unsigned char* p) {
    return kSextet0[p[0]] | kSextet1[p[1]] | kSextet2[p[2]] | kSextet3[p[3]];
}

}  // namespace

std::int32_t EncodeBase64(char* output, std::int32_t* size, const unsigned char* input,
                          std::int32_t length) {
    if (size == nullptr || length < 0 || (length > 0 && input == nullptr)) {
        return rc::RC_INVALID_ARGUMENT;
    }
    if (length == 0) return rc::RC_OK;

    const std::int64_t n = length;
    // One spare byte per started 48 input bytes is part of the size contract.
    const std::int64_t needed = 4 * ((n + 2) / 3) + (n + 47) / 48 + 1;
    if (needed > INT_MAX) return rc::RC_BASE64_NEED_BUFFER;  // cannot be stated: size untouched
    if (output == nullptr || *size < needed) {
        *size = static_cast<std::int32_t>(needed);
        return rc::RC_BASE64_NEED_BUFFER;
    }

    char* out = output;
    std::int64_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = (std::uint32_t{input[i]} << 16) |
                                (std::uint32_t{input[i + 1]} << 8) | input[i + 2];
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = kAlphabet[(v >> 6) & 63];
        out[3] = kAlphabet[v & 63];
        out += 4;
    }
    const std::int64_t rest = n - i;
    if (rest > 0) {
        const std::uint32_t v = (std::uint32_t{input[i]} << 16) |
                                (rest == 2 ? std::uint32_t{input[i + 1]} << 8 : 0u);
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[3] = '=';
        out += 4;
    }
    *out = '\0';
    *size = static_cast<std::int32_t>(out - output);
    return rc::RC_OK;
}

std::int32_t DecodeBase64(unsigned char* output, std::int32_t* size, const char* input,
                          std::int32_t length) {
    if (size == nullptr) return rc::RC_INVALID_ARGUMENT;
    if (length <= 0) return rc::RC_OK;
    if (input == nullptr) return rc::RC_INVALID_ARGUMENT;

    const auto* in = reinterpret_cast<const unsigned char*>(input);
    const std::size_t n = static_cast<std::size_t>(length);

    // Pass 1: check every character and count the significant ones.
    std::int64_t significant = 0;
    int pads = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (pads == 0) {
            while (n - k >= 8 && EightSextets(in + k)) {
                k += 8;
                significant += 8;
            }
            if (k == n) break;
        }
        const std::uint8_t c = kDecode[in[k]];
        if (c < 64) {
            if (pads != 0) return rc::RC_BASE64_BAD_INPUT;
            ++significant;
        } else if (c == kPad) {
            if (++pads > 2) return rc::RC_BASE64_BAD_INPUT;
            ++significant;
        } else if (c == kLf) {
            continue;
        } else if (c == kCr) {
            if (k + 1 < n && in[k + 1] == '\n') {
                ++k;
                continue;
            }
            return rc::RC_BASE64_BAD_INPUT;
        } else {
            return rc::RC_BASE64_BAD_INPUT;
        }
    }
    if (significant == 0) return rc::RC_OK;

    const std::int64_t needed = (6 * significant + 7) / 8;
    if (output == nullptr || *size < needed) {
        *size = static_cast<std::int32_t>(needed);
        return rc::RC_BASE64_NEED_BUFFER;
    }

    // Pass 2: the text is known to be good; line breaks are the only
    // characters to step over, and padding only ends the last group.
    unsigned char* out = output;
    std::uint32_t group = 0;
    int filled = 0;
    int groupPads = 0;
    std::size_t k = 0;
    while (k < n) {
        if (filled == 0) {
            while (n - k >= 4) {
                const std::uint32_t v = Group(in + k);
                if ((v & kNotSextet) != 0) break;
                out[0] = static_cast<unsigned char>(v >> 16);
                out[1] = static_cast<unsigned char>(v >> 8);
                out[2] = static_cast<unsigned char>(v);
                out += 3;
                k += 4;
            }
            if (k == n) break;
        }
        const std::uint8_t c = kDecode[in[k++]];
        if (c == kCr || c == kLf) continue;
        group <<= 6;
        if (c == kPad) {
            ++groupPads;
        } else {
            group |= c;
        }
        if (++filled == 4) {
            const int bytes = 3 - groupPads;
            out[0] = static_cast<unsigned char>(group >> 16);
            if (bytes > 1) out[1] = static_cast<unsigned char>(group >> 8);
            if (bytes > 2) out[2] = static_cast<unsigned char>(group);
            out += bytes;
            group = 0;
            filled = 0;
            groupPads = 0;
        }
    }
    // A final group of fewer than four characters is dropped.
    *size = static_cast<std::int32_t>(out - output);
    return rc::RC_OK;
}

}  // namespace agent

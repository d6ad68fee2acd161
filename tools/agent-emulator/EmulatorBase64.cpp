/*
 * Encodes and decodes standard base64 with '=' padding. Decoding is strict: the length must be a
 * multiple of four, and padding may only appear as the last one or two characters. Whitespace or
 * any other character gives nothing.
 */
#include "tools/agent-emulator/EmulatorBase64.h"

namespace emulator {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string ToBase64(std::string_view bytes) {
    std::string out;
    // Every 3 bytes, or part of 3, become 4 characters, so 5 bytes take 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        // A final group of one byte ends in "==" and one of two bytes in "=".
        out.push_back(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? kAlphabet[v & 63] : '=');
    }
    return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
    // Empty text decodes to an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        int pads = 0;
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && lastGroup && k >= 2) {
                ++pads;
                // Shifting for each pad keeps the real bits in their byte positions, so the first
                // byte is always at bits 16 to 23.
                v <<= 6;
                continue;
            }
            const int d = Value(c);
            // A data character after a pad is rejected, as in "QQ=A".
            if (d < 0 || pads > 0) return std::nullopt;
            v = (v << 6) | static_cast<unsigned>(d);
        }
        out.push_back(static_cast<char>((v >> 16) & 0xFF));
        // One pad yields two bytes and two pads one byte: "QQ==" gives one byte, "QUI=" two.
        if (pads < 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
        if (pads < 1) out.push_back(static_cast<char>(v & 0xFF));
    }
    return out;
}

}  // namespace emulator

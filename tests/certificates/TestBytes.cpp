/*
 * Converts between spaced hex text and bytes, wraps content in one definite-length DER element,
 * and reads fixture files from the folder given by a build macro.
 */
#include "tests/certificates/TestBytes.h"

#include <stdexcept>

#include "tests/support/FileText.h"

namespace certificates_test {

// Digits are paired high nibble first and spaces are skipped, so "3 0" is the byte 0x30. Any other
// character, including a tab, throws invalid_argument, and so does a digit left over at the end.
std::string Hex(const std::string& text) {
    std::string bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ') continue;
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) throw std::invalid_argument("hex: " + text);
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd hex: " + text);
    return bytes;
}

std::string ToHex(const std::uint8_t* bytes, std::uint32_t length) {
    // Output is lowercase, two digits per byte, high nibble first. A zero length gives an empty
    // string.
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint32_t i = 0; i < length; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

std::string ToHex(const std::string& bytes) {
    return ToHex(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
}

// A content length below 0x80 takes one byte. Longer content uses 0x80 plus the count of
// big-endian length bytes that follow, so 200 bytes gives 81 C8 and 300 bytes gives 82 01 2C.
std::string Tlv(std::uint8_t identifier, const std::string& content) {
    std::string out(1, static_cast<char>(identifier));
    const std::size_t n = content.size();
    if (n < 0x80) {
        out.push_back(static_cast<char>(n));
    } else {
        std::string length;
        for (std::size_t v = n; v != 0; v >>= 8) length.insert(length.begin(), static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(0x80 | length.size()));
        out += length;
    }
    return out + content;
}

std::string ReadFixture(const std::string& name) {
    return testsupport::fileText(std::string(PELLUCORE_CERT_FIXTURES) + "/" + name);
}

}  // namespace certificates_test

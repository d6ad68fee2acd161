// The adapters' base64: whatever the page sends decodes as a plain decoder
// reading one character at a time decodes it, or is refused; what decodes
// encodes back, in lines of 64, to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adapters/common/BinaryValue.h"

namespace {

int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// CR and LF skipped anywhere; groups of four, "=" only third or fourth and
// then to the group's end; nothing after a padded group; no partial group.
bool referenceDecode(const char* text, std::size_t length, std::string& out) {
    out.clear();
    int group[4];
    std::size_t inGroup = 0, padding = 0;
    bool ended = false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') continue;
        if (ended) return false;
        if (c == '=') {
            if (inGroup < 2) return false;
            ++padding;
            group[inGroup++] = 0;
        } else {
            if (sextet(c) < 0 || padding != 0) return false;
            group[inGroup++] = sextet(c);
        }
        if (inGroup == 4) {
            const std::uint32_t v = (group[0] << 18) | (group[1] << 12) | (group[2] << 6) | group[3];
            out += static_cast<char>(v >> 16);
            if (padding < 2) out += static_cast<char>(v >> 8);
            if (padding < 1) out += static_cast<char>(v);
            ended = padding != 0;
            inGroup = 0;
        }
    }
    return inGroup == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t offset = isBinaryValue(text, size) ? BinaryValueMarkerLength : 0;
    std::string bytes, expected;
    const bool decoded = base64Decode(text + offset, size - offset, bytes);
    const bool expectedDecoded = referenceDecode(text + offset, size - offset, expected);
    if (decoded != expectedDecoded || (decoded ? bytes != expected : !bytes.empty())) std::abort();
    if (decoded) {
        const std::string again = base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        // Lines of 64 characters joined by CR LF, none at the end.
        for (std::size_t at = 64; at < again.size(); at += 66)
            if (again.compare(at, 2, "\r\n") != 0) std::abort();
        if (again.size() >= 2 && again.compare(again.size() - 2, 2, "\r\n") == 0) std::abort();
        std::string back;
        if (!base64Decode(again.data(), again.size(), back) || back != bytes) std::abort();
    }
    return 0;
}

/*
 * Form-URL-encodes bytes. Letters, digits, '-', '.' and '_' stay as they are, a space becomes '+',
 * and every other byte becomes '%' and two lowercase hex digits.
 */
#include "component/agent/FormUrlEncode.h"

namespace agent {
namespace {

bool StandsForItself(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_';
}

}  // namespace

std::int32_t FormUrlEncode(char* output, const unsigned char* input, std::int32_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    char* out = output;
    const bool untilNul = length == -1;
    // With a null input, the loop is skipped, only the NUL is written and 0 is returned.
    for (std::int64_t i = 0; input != nullptr && (untilNul || i < length); ++i) {
        const unsigned char c = input[i];
        if (untilNul && c == '\0') break;
        if (StandsForItself(c)) {
            *out++ = static_cast<char>(c);
        } else if (c == ' ') {
            *out++ = '+';
        } else {
            *out++ = '%';
            *out++ = kHex[c >> 4];
            *out++ = kHex[c & 15];
        }
    }
    *out = '\0';
    return static_cast<std::int32_t>(out - output);
}

}  // namespace agent

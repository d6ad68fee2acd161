/*
 * Drops CR and LF from a text whose other characters are all base64 characters; any other text
 * comes back untouched.
 */
#include "component/agent/Base64Text.h"

namespace agent {
namespace {

bool IsBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

}  // namespace

std::string Base64WithoutLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r' || c == '\n') continue;
        // Returns at the first foreign character and discards whatever was copied so far.
        if (!IsBase64Character(c)) return std::string(text);
        out.push_back(c);
    }
    return out;
}

}  // namespace agent

#pragma once

// The component's own base64 pair, with a Windows-style size query.

#include <cstdint>

namespace agent {

// Encodes `length` bytes. `size` is the buffer's size on entry; after 0 it
// holds the text length (a NUL follows the text), after 501 the size needed.
// Answers 0, 501 (buffer missing or too small) or 32 (bad arguments).
std::int32_t EncodeBase64(char* output, std::int32_t* size, const unsigned char* input,
                          std::int32_t length);

// Decodes `length` characters; CR LF and lone LF are skipped. After 0 `size`
// holds the byte count (no NUL is added), after 501 the size needed.
// Answers 0, 501, 502 (not acceptable base64) or 32 (bad arguments).
std::int32_t DecodeBase64(unsigned char* output, std::int32_t* size, const char* input,
                          std::int32_t length);

}  // namespace agent

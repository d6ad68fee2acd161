#pragma once

// Form-URL encoding of values placed in agent request bodies.

#include <cstdint>

namespace agent {

// Writes the form encoding of `length` bytes, or of the bytes up to the first
// NUL when `length` is -1, followed by a NUL. The caller provides at least
// 3 * length + 1 bytes. Answers the number of characters before the NUL.
std::int32_t FormUrlEncode(char* output, const unsigned char* input, std::int32_t length);

}  // namespace agent

#pragma once

// A standard base64 character's six-bit value, -1 for any other character,
// written out plainly for the reference decoders that check the fast ones.

namespace testsupport {

inline int base64Sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace testsupport

#pragma once

// Identifier and length octets of one BER element.

#include <cstdint>

#include "certificates/DecoderResultCode.h"

namespace certificates {

struct Asn1Header {
    std::uint8_t tagClass;     // identifier & 0xC0
    std::uint8_t constructed;  // identifier & 0x20
    std::uint32_t tagNumber;
    std::uint32_t headerLength;   // identifier and length octets
    bool indefinite;
    std::uint32_t contentLength;  // as stated; for an indefinite length all input after the header
};

// 302 when fewer than two octets are given, the identifier or the length
// octets run past the input, or the tag number does not fit in 32 bits;
// 304 for more than four length octets. The stated length is not compared
// with the input: callers decide what a length that runs past means.
rc::ResultCode ReadHeader(const std::uint8_t* input, std::uint32_t length, Asn1Header* header);

// True when the stated content fits in the input after the header.
inline bool ContentFits(const Asn1Header& h, std::uint32_t inputLength) {
    return h.contentLength <= inputLength - h.headerLength;
}

}  // namespace certificates

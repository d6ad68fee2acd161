#pragma once

// An ANY value: the whole element, identifier and length octets included.

#include <cstdint>

#include "certificates/DecoderResultCode.h"

namespace certificates {

struct Asn1Any {
    std::uint32_t tagNumber;
    std::uint32_t encodingLength;
    std::uint8_t* encoding;
};

// Null when memory runs out or a non-empty encoding is null.
Asn1Any* NewAny(std::uint32_t tagNumber, const std::uint8_t* encoding, std::uint32_t length);
rc::ResultCode FreeAny(Asn1Any* any);

}  // namespace certificates

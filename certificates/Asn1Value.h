#pragma once

// The record of a primitive value: the content octets exactly as encoded.

#include <cstdint>

#include "certificates/DecoderResultCode.h"

namespace certificates {

struct Asn1Value {
    std::uint32_t valueType;  // universal type number
    std::uint32_t contentLength;
    std::uint8_t* content;  // null when contentLength is 0
};

// Null when memory runs out.
Asn1Value* NewValue(std::uint32_t valueType, const std::uint8_t* content, std::uint32_t length);

// Releases the content and the record; a null value is accepted.
void FreeAsn1Value(Asn1Value* value);

// Appends octets to the content. 32 for a null value; 1 when memory runs out,
// the value then keeping its old content (its caller releases it).
rc::ResultCode AppendValueBytes(Asn1Value* value, const std::uint8_t* octets, std::uint32_t length);

}  // namespace certificates

#pragma once

#include <cstdint>

#include "certificates/DecoderResultCode.h"

namespace certificates {

struct Asn1BitString {
    std::uint8_t unusedBits;  // 0 to 7; those low bits of the last octet are clear
    std::uint32_t contentLength;  // octets after the unused-bits octet
    std::uint8_t* content;  // null when empty
};

// Null when the octets are refused by SetBitString or memory runs out.
Asn1BitString* NewBitString(const std::uint8_t* content, std::uint32_t length, std::uint8_t unusedBits);
// Replaces the content. 32 for a null record, null octets or unusedBits
// above 7; 1 when memory runs out (the record then keeps its old content).
rc::ResultCode SetBitString(Asn1BitString* bits, const std::uint8_t* content, std::uint32_t length,
                            std::uint8_t unusedBits);
rc::ResultCode FreeBitString(Asn1BitString* bits);

}  // namespace certificates

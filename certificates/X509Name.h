#pragma once

// Attributes of a decoded Name: the RDN list is an asn1List of RDNs, each an
// asn1List of AttributeTypeAndValue member arrays (type OID, ANY value).

#include <cstdint>

#include "certificates/DecoderResultCode.h"
#include "certificates/asn1List.h"

namespace certificates {

// One attribute, pointing into the decoded tree.
struct NameAttributeView {
    const std::uint8_t* type;  // OBJECT IDENTIFIER content octets
    std::uint32_t typeLength;
    std::uint8_t valueClass;        // identifier & 0xC0
    std::uint8_t valueConstructed;  // identifier & 0x20
    std::uint32_t valueTag;
    const std::uint8_t* value;  // content octets
    std::uint32_t valueLength;
};

// Number of attributes of one RDN; 311 when the RDN is missing from a list
// that counts it.
rc::ResultCode CountRdnAttributes(const asn1List* rdns, std::uint32_t rdnIndex, std::uint32_t* count);

// 32 for a null list or an index out of range, 311 for a missing part,
// a header error of the value's encoding otherwise.
rc::ResultCode ReadNameAttribute(const asn1List* rdns, std::uint32_t rdnIndex, std::uint32_t attributeIndex,
                                 NameAttributeView* view);

// One attribute as octets, with the two-call protocol on both buffers: the
// value content into `value` (in/out `valueLength`), the type as an
// EncodedOid into `encodedOid` (in/out `oidSize`). 0 when both were written,
// or when neither buffer was given (the sizes then stored); 49 otherwise.
// A type too long for an EncodedOid gives 300.
rc::ResultCode GetNameAttribute(const asn1List* rdns, std::uint32_t rdnIndex, std::uint32_t attributeIndex,
                                std::uint8_t* value, std::uint32_t* valueLength, std::uint8_t* valueClass,
                                std::uint8_t* valueConstructed, std::uint8_t* tagNumber, std::uint8_t* encodedOid,
                                std::uint32_t* oidSize);

}  // namespace certificates

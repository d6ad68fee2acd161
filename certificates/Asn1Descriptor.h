#pragma once

// The static description of one ASN.1 type or component. The decoder walks
// a tree of these and builds a tree of value records of the same shape; the
// same descriptor releases what it decoded.

#include <cstdint>

namespace certificates {

// Identifier-octet bits, as they stand in the octet.
constexpr std::uint8_t ASN1_CLASS_MASK = 0xC0;
constexpr std::uint8_t ASN1_UNIVERSAL = 0x00;
constexpr std::uint8_t ASN1_APPLICATION = 0x40;
constexpr std::uint8_t ASN1_CONTEXT = 0x80;
constexpr std::uint8_t ASN1_PRIVATE = 0xC0;
constexpr std::uint8_t ASN1_CONSTRUCTED = 0x20;

// Descriptor flags.
constexpr std::uint16_t ASN1_EXPLICIT = 1;
constexpr std::uint16_t ASN1_OPTIONAL = 2;

// Type codes: universal type numbers, and kinds whose low seven bits are
// the universal tag the untagged element carries.
constexpr std::uint8_t ASN1_BOOLEAN = 1;
constexpr std::uint8_t ASN1_INTEGER = 2;
constexpr std::uint8_t ASN1_BIT_STRING = 3;
constexpr std::uint8_t ASN1_OCTET_STRING = 4;
constexpr std::uint8_t ASN1_NULL = 5;
constexpr std::uint8_t ASN1_OBJECT_IDENTIFIER = 6;
constexpr std::uint8_t ASN1_REAL = 9;
constexpr std::uint8_t ASN1_ENUMERATED = 10;
constexpr std::uint8_t ASN1_UTF8_STRING = 12;
constexpr std::uint8_t ASN1_SEQUENCE = 16;
constexpr std::uint8_t ASN1_SET = 17;
constexpr std::uint8_t ASN1_PRINTABLE_STRING = 19;
constexpr std::uint8_t ASN1_IA5_STRING = 22;
constexpr std::uint8_t ASN1_UTC_TIME = 23;
constexpr std::uint8_t ASN1_GENERALIZED_TIME = 24;
constexpr std::uint8_t ASN1_BMP_STRING = 30;
constexpr std::uint8_t ASN1_CHOICE = 128;
constexpr std::uint8_t ASN1_ANY = 129;
constexpr std::uint8_t ASN1_SEQUENCE_OF = 144;
constexpr std::uint8_t ASN1_SET_OF = 145;

struct Asn1Descriptor {
    std::uint8_t tagClass;     // compared with identifier & 0xC0
    std::uint8_t constructed;  // 0x20 or 0; compared with identifier & 0x20
    std::uint16_t flags;       // ASN1_EXPLICIT, ASN1_OPTIONAL
    std::uint8_t typeCode;
    std::int32_t tag;          // explicit or implicit tag number; -1 untagged
    std::uint32_t recordSize;  // SEQUENCE and SET: one pointer per member
    const Asn1Descriptor* const* members;
    std::uint32_t memberCount;
    const void* defaultValue;  // a static record of the decoded kind, or null
};

// Type codes whose decoded record is an Asn1Value (OBJECT IDENTIFIER aside).
constexpr bool IsValueTypeCode(std::uint8_t code) {
    return code == 1 || code == 2 || code == 4 || code == 5 || code == 10 || code == 12 ||
           (code >= 18 && code <= 28) || code == 30;
}

// The universal tag number an untagged element of this type carries.
constexpr std::uint32_t UniversalTagOf(const Asn1Descriptor& d) { return d.typeCode & 0x7Fu; }

}  // namespace certificates

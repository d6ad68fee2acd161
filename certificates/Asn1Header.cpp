/*
 * Parses the identifier and length octets at the start of a BER element into an Asn1Header. It
 * handles multi-octet tag numbers and the short, long and indefinite length forms. It also records
 * how many octets the header took, so callers can find the content.
 */
#include "certificates/Asn1Header.h"

namespace certificates {

rc::ResultCode ReadHeader(const std::uint8_t* input, std::uint32_t length, Asn1Header* header) {
    if (input == nullptr || length < 2) return rc::RC_ASN1_MALFORMED;
    const std::uint8_t identifier = input[0];
    header->tagClass = identifier & 0xC0;
    header->constructed = identifier & 0x20;
    std::uint32_t pos = 1;
    std::uint32_t tag = identifier & 0x1F;
    // When the low five bits are all set, the tag number follows in base-128 octets, with the high
    // bit marking continuation. For example, 1F 81 00 gives tag 128.
    if (tag == 0x1F) {
        tag = 0;
        for (;;) {
            if (pos >= length) return rc::RC_ASN1_MALFORMED;
            const std::uint8_t octet = input[pos++];
            // Refusing before the shift keeps the next seven bits from pushing set bits out of 32.
            if (tag > (UINT32_MAX >> 7)) return rc::RC_ASN1_MALFORMED;
            tag = (tag << 7) | (octet & 0x7Fu);
            if ((octet & 0x80) == 0) break;
        }
    }
    header->tagNumber = tag;

    if (pos >= length) return rc::RC_ASN1_MALFORMED;
    const std::uint8_t first = input[pos++];
    header->indefinite = false;
    if (first < 0x80) {
        header->contentLength = first;
    } else if (first == 0x80) {
        header->indefinite = true;
        // An indefinite length states no size, so the rest of the input after the header is
        // recorded as the content length.
        header->contentLength = length - pos;
    } else {
        const std::uint32_t count = first & 0x7Fu;
        // More than four length octets cannot fit in 32 bits. For example, 82 01 F4 has two length
        // octets and gives a length of 500.
        if (count > 4) return rc::RC_ASN1_LENGTH_TOO_LONG;
        if (count > length - pos) return rc::RC_ASN1_MALFORMED;
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < count; ++i) value = (value << 8) | input[pos++];
        header->contentLength = value;
    }
    header->headerLength = pos;
    return rc::RC_OK;
}

}  // namespace certificates

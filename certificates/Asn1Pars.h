#pragma once

// The table-driven BER/DER decoder: one encoded element against a descriptor
// into a tree of value records (released with FreeValue and the same
// descriptor). Every length is checked against what remains before it is
// read; on failure nothing decoded remains and the out value stays null.

#include <cstdint>

#include "certificates/Asn1Descriptor.h"
#include "certificates/DecoderResultCode.h"

namespace certificates {

// Deepest nesting of elements the decoder follows, in the descriptor tree
// and inside an ANY of indefinite length; deeper input is refused with 302.
constexpr std::uint32_t kMaxAsn1Depth = 64;

// One element including its explicit tag, OPTIONAL and DEFAULT. `consumed`
// counts header, content and end-of-contents octets; 0 for an absent element.
rc::ResultCode DecodeElement(const std::uint8_t* input, std::uint32_t length, const Asn1Descriptor* descriptor,
                             void** value, std::uint32_t* consumed);

// One element after any explicit tag: CHOICE, ANY, implicit tags, primitive
// and constructed encodings.
rc::ResultCode DecodeUntagged(const std::uint8_t* input, std::uint32_t length, const Asn1Descriptor* descriptor,
                              void** value, std::uint32_t* consumed);

// The content of a constructed encoding. With an indefinite length
// `*contentLength` enters as all the remaining input and leaves as what was
// consumed, end-of-contents octets included.
rc::ResultCode DecodeConstructed(const std::uint8_t* content, std::uint32_t* contentLength, bool indefinite,
                                 const Asn1Descriptor* descriptor, void** value);

rc::ResultCode MakePrimitive(const std::uint8_t* content, std::uint32_t length, std::uint8_t typeCode,
                             void** value);

// The DER checks on BOOLEAN and INTEGER contents (307).
rc::ResultCode CheckPrimitive(std::uint8_t typeCode, const void* value);

// The whole extent of one element, following nested indefinite lengths.
rc::ResultCode MeasureElement(const std::uint8_t* input, std::uint32_t length, std::uint32_t* total);

// Appends one segment of a constructed OCTET STRING to `value` (an
// Asn1Value of type 4).
rc::ResultCode AppendSegment(void* value, const std::uint8_t* input, std::uint32_t length,
                             std::uint32_t* consumed);

}  // namespace certificates

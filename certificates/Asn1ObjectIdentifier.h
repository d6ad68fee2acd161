#pragma once

// Object identifiers: the decoded record, and the dotted text turned into an
// EncodedOid (one length octet, then the DER content octets).

#include <cstdint>

#include "certificates/Asn1Value.h"
#include "certificates/DecoderResultCode.h"

namespace certificates {

// Most arcs a dotted text may have.
constexpr std::uint32_t kMaxOidArcs = 28;

// An Asn1Value of type 6; null when `content` is null or memory runs out.
Asn1Value* NewObjectIdentifier(const std::uint8_t* content, std::uint32_t length);
rc::ResultCode FreeObjectIdentifier(Asn1Value* value);

// Dotted decimal text to EncodedOid, two-call protocol on `size` (which
// counts the length octet). Each arc is one or more decimal digits that fit
// in 32 bits ("0" only as itself); a text of one arc gets a second arc 0; an
// empty text gives the empty EncodedOid 00. 32 for a bad text or more than
// 28 arcs, 49 when `out` is too small.
rc::ResultCode OidFromText(const char* text, std::uint8_t* out, std::uint32_t* size);

}  // namespace certificates

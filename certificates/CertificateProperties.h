#pragma once

// The certificate decoder's interface to the component: decode a
// certificate (DER, or PEM and bare base64 text), read one attribute of its
// subject or issuer name by dotted OID as narrow text, release it.

#include <cstdint>

#include "certificates/DecoderResultCode.h"
#include "certificates/asn1List.h"

namespace certificates {

// A decoded certificate: opaque, owned by the caller until FreeCertificate.
struct Certificate;

// Size of the text buffer GetNameFieldByOid fills.
constexpr std::uint32_t kNameFieldBufferSize = 1024;

constexpr std::int32_t kSubjectName = 0;
constexpr std::int32_t kIssuerName = 1;

// Input of two or more octets that does not begin with 0x30 is taken as PEM
// or bare base64 text (and as it stands when it is not). Octets after the
// certificate are ignored. `*certificate` is written only on success.
rc::ResultCode ParseCertificate(const std::uint8_t* octets, std::uint32_t length, Certificate** certificate);

// Releases the certificate and nulls the pointer; null pointers are accepted.
void FreeCertificate(Certificate** certificate);

// The issuer's RDN list, owned by the certificate. 32 for null arguments,
// 311 when the certificate has no issuer, 1 when memory runs out.
rc::ResultCode GetIssuerName(Certificate* certificate, asn1List** rdns);

// Looks for the first attribute whose type is the EncodedOid `oid` (in RDN
// order, then in encoded order) and writes its value as text by the two-call
// protocol on `textSize` (the size needed counts the zero octet). 370 when
// no attribute matches, 49 for a text longer than 1023 octets. Throws an int:
// 32 for a null list, 311 for a missing part, 49 when the matching value is
// longer than 1024 octets. Attributes of other types are never read.
rc::ResultCode FindNameAttribute(const asn1List* rdns, const std::uint8_t* oid, std::uint32_t oidSize, char* text,
                                 std::uint32_t* textSize);

// Reads the attribute `oidText` of the subject (selector 0) or the issuer (1)
// into `text` (kNameFieldBufferSize octets, written only on 0). Answers 0,
// 370 or 49; throws an int: 32 for a bad OID text or a null certificate,
// 608 for another selector, 311 for a missing name, 1 when memory runs out,
// and what FindNameAttribute throws.
rc::ResultCode GetNameFieldByOid(Certificate** certificate, std::int32_t selector, const char* oidText, char* text);

}  // namespace certificates

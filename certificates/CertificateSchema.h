#pragma once

// The X.509 Certificate syntax as a descriptor tree. A decoded certificate
// is a member array of three (tbsCertificate, signatureAlgorithm,
// signatureValue); tbsCertificate is a member array of ten.

#include <cstdint>

#include "certificates/Asn1Descriptor.h"

namespace certificates {

extern const Asn1Descriptor CertificateDescriptor;

// Positions in the decoded records.
constexpr std::uint32_t kCertificateTbs = 0;
constexpr std::uint32_t kTbsVersion = 0;
constexpr std::uint32_t kTbsSerialNumber = 1;
constexpr std::uint32_t kTbsSignature = 2;
constexpr std::uint32_t kTbsIssuer = 3;
constexpr std::uint32_t kTbsValidity = 4;
constexpr std::uint32_t kTbsSubject = 5;
constexpr std::uint32_t kTbsSubjectPublicKeyInfo = 6;
constexpr std::uint32_t kTbsIssuerUniqueId = 7;
constexpr std::uint32_t kTbsSubjectUniqueId = 8;
constexpr std::uint32_t kTbsExtensions = 9;
constexpr std::uint32_t kAttributeType = 0;
constexpr std::uint32_t kAttributeValue = 1;

}  // namespace certificates

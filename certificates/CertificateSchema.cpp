/*
 * Describes an X.509 certificate as constant Asn1Descriptor records for the table-driven decoder,
 * each defined before any record that points at it. Each record gives, in order, the tag class,
 * the constructed flag, the EXPLICIT and OPTIONAL flags, the type code, the tag number (-1 for
 * universal entries, the context number otherwise), the size of the value record, the member,
 * element or alternative table with its count, and a DEFAULT value. Only CertificateDescriptor is
 * visible outside.
 */
#include "certificates/CertificateSchema.h"

#include "certificates/Asn1Any.h"
#include "certificates/Asn1BitString.h"
#include "certificates/Asn1Choice.h"
#include "certificates/Asn1Value.h"
#include "certificates/asn1List.h"

namespace certificates {
namespace {

constexpr std::uint8_t U = ASN1_UNIVERSAL;
constexpr std::uint8_t C = ASN1_CONSTRUCTED;
constexpr std::uint16_t E = ASN1_EXPLICIT;
constexpr std::uint16_t O = ASN1_OPTIONAL;

// A SEQUENCE's value record holds one pointer per member, so its size is n pointers.
constexpr std::uint32_t Members(std::uint32_t n) { return n * static_cast<std::uint32_t>(sizeof(void*)); }
constexpr std::uint32_t kValue = sizeof(Asn1Value);

// DEFAULT 0 of version and DEFAULT FALSE of critical: one octet 0x00 each.
std::uint8_t g_zeroOctet[] = {0x00};
const Asn1Value kIntegerZero = {ASN1_INTEGER, 1, g_zeroOctet};
const Asn1Value kBooleanFalse = {ASN1_BOOLEAN, 1, g_zeroOctet};

const Asn1Descriptor kObjectIdentifier = {U, 0, 0, ASN1_OBJECT_IDENTIFIER, -1, kValue, nullptr, 0, nullptr};
const Asn1Descriptor kInteger = {U, 0, 0, ASN1_INTEGER, -1, kValue, nullptr, 0, nullptr};
const Asn1Descriptor kBitString = {U, 0, 0, ASN1_BIT_STRING, -1, sizeof(Asn1BitString), nullptr, 0, nullptr};

// AlgorithmIdentifier ::= SEQUENCE { algorithm OBJECT IDENTIFIER, parameters ANY OPTIONAL }
const Asn1Descriptor kParameters = {U, 0, O, ASN1_ANY, -1, sizeof(Asn1Any), nullptr, 0, nullptr};
const Asn1Descriptor* const kAlgorithmMembers[] = {&kObjectIdentifier, &kParameters};
const Asn1Descriptor kAlgorithmIdentifier = {U, C, 0, ASN1_SEQUENCE, -1, Members(2), kAlgorithmMembers, 2, nullptr};

// Name ::= CHOICE { rdnSequence SEQUENCE OF SET OF AttributeTypeAndValue }
const Asn1Descriptor kAttributeValue = {U, 0, 0, ASN1_ANY, -1, sizeof(Asn1Any), nullptr, 0, nullptr};
const Asn1Descriptor* const kAttributeMembers[] = {&kObjectIdentifier, &kAttributeValue};
const Asn1Descriptor kAttributeTypeAndValue = {U, C, 0, ASN1_SEQUENCE, -1, Members(2), kAttributeMembers, 2, nullptr};
const Asn1Descriptor* const kRdnElement[] = {&kAttributeTypeAndValue};
// SET OF and SEQUENCE OF decode to an asn1List; their one-entry table names the element type.
const Asn1Descriptor kRelativeDistinguishedName = {U, C, 0, ASN1_SET_OF, -1, sizeof(asn1List), kRdnElement, 1, nullptr};
const Asn1Descriptor* const kRdnSequenceElement[] = {&kRelativeDistinguishedName};
const Asn1Descriptor kRdnSequence = {U, C, 0, ASN1_SEQUENCE_OF, -1, sizeof(asn1List), kRdnSequenceElement, 1, nullptr};
const Asn1Descriptor* const kNameAlternatives[] = {&kRdnSequence};
// A CHOICE with a single alternative, so alternative index 0 is always the RDN sequence.
const Asn1Descriptor kName = {U, C, 0, ASN1_CHOICE, -1, sizeof(Asn1Choice), kNameAlternatives, 1, nullptr};

// Validity ::= SEQUENCE { notBefore Time, notAfter Time }
const Asn1Descriptor kUtcTime = {U, 0, 0, ASN1_UTC_TIME, -1, kValue, nullptr, 0, nullptr};
const Asn1Descriptor kGeneralizedTime = {U, 0, 0, ASN1_GENERALIZED_TIME, -1, kValue, nullptr, 0, nullptr};
const Asn1Descriptor* const kTimeAlternatives[] = {&kUtcTime, &kGeneralizedTime};
// Two alternatives: UTCTime at index 0 and GeneralizedTime at index 1.
const Asn1Descriptor kTime = {U, C, 0, ASN1_CHOICE, -1, sizeof(Asn1Choice), kTimeAlternatives, 2, nullptr};
// notBefore and notAfter share one descriptor, as kName and kAlgorithmIdentifier are shared below;
// the records hold no per-value state.
const Asn1Descriptor* const kValidityMembers[] = {&kTime, &kTime};
const Asn1Descriptor kValidity = {U, C, 0, ASN1_SEQUENCE, -1, Members(2), kValidityMembers, 2, nullptr};

// SubjectPublicKeyInfo ::= SEQUENCE { algorithm AlgorithmIdentifier, subjectPublicKey BIT STRING }
const Asn1Descriptor* const kPublicKeyInfoMembers[] = {&kAlgorithmIdentifier, &kBitString};
const Asn1Descriptor kSubjectPublicKeyInfo = {U, C, 0, ASN1_SEQUENCE, -1, Members(2), kPublicKeyInfoMembers, 2,
                                              nullptr};

// Extension ::= SEQUENCE { extnID OBJECT IDENTIFIER, critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }
const Asn1Descriptor kCritical = {U, 0, O, ASN1_BOOLEAN, -1, kValue, nullptr, 0, &kBooleanFalse};
const Asn1Descriptor kExtensionValue = {U, 0, 0, ASN1_OCTET_STRING, -1, kValue, nullptr, 0, nullptr};
const Asn1Descriptor* const kExtensionMembers[] = {&kObjectIdentifier, &kCritical, &kExtensionValue};
const Asn1Descriptor kExtension = {U, C, 0, ASN1_SEQUENCE, -1, Members(3), kExtensionMembers, 3, nullptr};
const Asn1Descriptor* const kExtensionsElement[] = {&kExtension};

// TBSCertificate
const Asn1Descriptor kVersion = {ASN1_CONTEXT, 0, E | O, ASN1_INTEGER, 0, kValue, nullptr, 0, &kIntegerZero};
// Without ASN1_EXPLICIT the [1] tag replaces the BIT STRING tag; version and extensions carry E
// and so keep their inner tag inside the context one.
const Asn1Descriptor kIssuerUniqueId = {ASN1_CONTEXT, 0, O, ASN1_BIT_STRING, 1, sizeof(Asn1BitString), nullptr, 0,
                                        nullptr};
const Asn1Descriptor kSubjectUniqueId = {ASN1_CONTEXT, 0, O, ASN1_BIT_STRING, 2, sizeof(Asn1BitString), nullptr, 0,
                                         nullptr};
// Explicit [3] around a SEQUENCE OF Extension, optional with no default.
const Asn1Descriptor kExtensions = {ASN1_CONTEXT, C, E | O, ASN1_SEQUENCE_OF, 3, sizeof(asn1List), kExtensionsElement,
                                    1, nullptr};
// Members in TBSCertificate order: version, serialNumber, signature, issuer, validity, subject,
// subjectPublicKeyInfo, issuerUniqueID, subjectUniqueID, extensions; kName serves both issuer and
// subject.
const Asn1Descriptor* const kTbsMembers[] = {
    &kVersion, &kInteger, &kAlgorithmIdentifier, &kName, &kValidity,
    &kName, &kSubjectPublicKeyInfo, &kIssuerUniqueId, &kSubjectUniqueId, &kExtensions};
const Asn1Descriptor kTbsCertificate = {U, C, 0, ASN1_SEQUENCE, -1, Members(10), kTbsMembers, 10, nullptr};

// tbsCertificate, signatureAlgorithm and signatureValue; kAlgorithmIdentifier also serves the TBS
// signature field.
const Asn1Descriptor* const kCertificateMembers[] = {&kTbsCertificate, &kAlgorithmIdentifier, &kBitString};

}  // namespace

// The root descriptor: ParseCertificate decodes with it and FreeCertificate releases with it.
const Asn1Descriptor CertificateDescriptor = {U, C, 0, ASN1_SEQUENCE, -1, Members(3), kCertificateMembers, 3, nullptr};

}  // namespace certificates

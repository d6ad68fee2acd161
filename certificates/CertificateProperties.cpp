/*
 * Decodes a certificate into the tree described by CertificateSchema and reads name attributes
 * from it as narrow text. The tree is a record of member pointers reached by slot index, and
 * FreeCertificate releases it with the same descriptor. GetNameFieldByOid encodes the dotted OID,
 * picks the subject or issuer RDN list, and lets FindNameAttribute convert the first match,
 * copying it out only on success; most failures on that path are thrown as an int rather than
 * returned.
 */
#include "certificates/CertificateProperties.h"

#include <cstring>

#include "certificates/Asn1Choice.h"
#include "certificates/Asn1Object.h"
#include "certificates/Asn1ObjectIdentifier.h"
#include "certificates/Asn1Pars.h"
#include "certificates/BlockMemory.h"
#include "certificates/CertificateSchema.h"
#include "certificates/NameText.h"
#include "certificates/TwoCallCopy.h"
#include "certificates/X509Name.h"
#include "certificates/pem.h"

namespace certificates {
namespace {

constexpr std::uint8_t kSequenceIdentifier = 0x30;

// A Certificate is the member record CertificateDescriptor decodes to: one pointer slot per member
// of the outer SEQUENCE.
void** Root(Certificate* certificate) { return reinterpret_cast<void**>(certificate); }

void** TbsOf(Certificate* certificate) {
    return certificate == nullptr ? nullptr : static_cast<void**>(Root(certificate)[kCertificateTbs]);
}

// The RDN list of a Name, attaching an empty one when the Name has none.
rc::ResultCode RdnListOf(Asn1Choice* name, asn1List** rdns) {
    // Name is a CHOICE whose only alternative, index 0, is the RDN sequence, so an absent list is
    // replaced by an empty one that stays attached to the certificate.
    if (name->alternativeValue == nullptr) {
        asn1List* empty = NewList();
        if (empty == nullptr) return rc::RC_NO_MEMORY;
        name->alternativeIndex = 0;
        name->alternativeValue = empty;
    }
    *rdns = static_cast<asn1List*>(name->alternativeValue);
    return rc::RC_OK;
}

bool SameOid(const std::uint8_t* oid, std::uint32_t oidSize, const NameAttributeView& attribute) {
    // The EncodedOid carries its content length in its first octet: an OID of 3 content octets
    // comes as 4 octets with oid[0] == 3 and matches only an attribute type of exactly those 3
    // octets. A null oid matches nothing.
    return oid != nullptr && oidSize == attribute.typeLength + 1 && oid[0] == attribute.typeLength &&
           (attribute.typeLength == 0 || std::memcmp(oid + 1, attribute.type, attribute.typeLength) == 0);
}

}  // namespace

rc::ResultCode ParseCertificate(const std::uint8_t* octets, std::uint32_t length, Certificate** certificate) {
    if (octets == nullptr || certificate == nullptr) return rc::RC_INVALID_ARGUMENT;
    const std::uint8_t* der = octets;
    std::uint32_t derLength = length;
    UniqueBlock copy;
    // 0x30 is the SEQUENCE identifier a DER certificate starts with; input of fewer than two
    // octets goes to the decoder as it is.
    if (length >= 2 && octets[0] != kSequenceIdentifier) {
        // Text: decoded in a private copy, or used as it stands when it is not PEM.
        copy.reset(static_cast<std::uint8_t*>(AllocateBlock(length)));
        if (!copy) return rc::RC_NO_MEMORY;
        std::memcpy(copy.get(), octets, length);
        std::uint32_t decoded = length;
        const char* text = reinterpret_cast<const char*>(copy.get());
        // The text is decoded over itself in the copy; on any failure other than memory, derLength
        // keeps the full length and the copy is decoded as raw octets.
        const rc::ResultCode pem = PemToDer(text, length, copy.get(), &decoded);
        // Exhausted memory says nothing about the text: report it as such.
        if (pem == rc::RC_NO_MEMORY) return pem;
        if (pem == rc::RC_OK) derLength = decoded;
        der = copy.get();
    }
    void* tree = nullptr;
    std::uint32_t consumed = 0;
    const rc::ResultCode code = DecodeElement(der, derLength, &CertificateDescriptor, &tree, &consumed);
    if (code != rc::RC_OK) return code;
    *certificate = reinterpret_cast<Certificate*>(tree);
    return rc::RC_OK;
}

void FreeCertificate(Certificate** certificate) {
    if (certificate == nullptr) return;
    FreeValue(&CertificateDescriptor, *certificate);
    *certificate = nullptr;
}

rc::ResultCode GetIssuerName(Certificate* certificate, asn1List** rdns) {
    if (certificate == nullptr || rdns == nullptr) return rc::RC_INVALID_ARGUMENT;
    void** tbs = TbsOf(certificate);
    if (tbs == nullptr || tbs[kTbsIssuer] == nullptr) return rc::RC_ASN1_MISSING_PART;
    return RdnListOf(static_cast<Asn1Choice*>(tbs[kTbsIssuer]), rdns);
}

rc::ResultCode FindNameAttribute(const asn1List* rdns, const std::uint8_t* oid, std::uint32_t oidSize, char* text,
                                 std::uint32_t* textSize) {
    if (rdns == nullptr || textSize == nullptr) throw static_cast<int>(rc::RC_INVALID_ARGUMENT);
    for (std::uint32_t r = 0; r < rdns->elementCount; ++r) {
        std::uint32_t count = 0;
        rc::ResultCode code = CountRdnAttributes(rdns, r, &count);
        if (code != rc::RC_OK) throw static_cast<int>(code);
        for (std::uint32_t a = 0; a < count; ++a) {
            NameAttributeView attribute{};
            code = ReadNameAttribute(rdns, r, a, &attribute);
            if (code != rc::RC_OK) throw static_cast<int>(code);
            // The type first: a long value of another attribute is no reason to stop.
            if (!SameOid(oid, oidSize, attribute)) continue;
            if (attribute.valueLength > kMaxNameValue) throw static_cast<int>(rc::RC_BUFFER_TOO_SMALL);

            char converted[kMaxNameText + 1];
            std::uint32_t convertedLength = 0;
            code = NameValueToText(attribute.valueTag, attribute.value, attribute.valueLength, SystemAnsiCodePage(),
                                   converted, &convertedLength);
            // The search ends at the first match even when its conversion fails; later attributes
            // of the same type are not tried.
            if (code != rc::RC_OK) return code;
            return TwoCallCopy(converted, convertedLength + 1, convertedLength, text, textSize);
        }
    }
    return rc::RC_ATTRIBUTE_NOT_FOUND;
}

rc::ResultCode GetNameFieldByOid(Certificate** certificate, std::int32_t selector, const char* oidText, char* text) {
    std::uint32_t oidSize = 0;
    // The first call only validates the text; the second encodes it into a buffer sized as one
    // length octet plus five octets per arc for kMaxOidArcs arcs.
    rc::ResultCode code = OidFromText(oidText, nullptr, &oidSize);
    if (code != rc::RC_OK) throw static_cast<int>(code);
    std::uint8_t oid[1 + 5 * kMaxOidArcs];
    oidSize = sizeof oid;
    code = OidFromText(oidText, oid, &oidSize);
    if (code != rc::RC_OK) throw static_cast<int>(code);

    if (certificate == nullptr || *certificate == nullptr || text == nullptr) {
        throw static_cast<int>(rc::RC_INVALID_ARGUMENT);
    }
    asn1List* rdns = nullptr;
    if (selector == kSubjectName) {
        void** tbs = TbsOf(*certificate);
        if (tbs == nullptr || tbs[kTbsSubject] == nullptr) throw static_cast<int>(rc::RC_ASN1_MISSING_PART);
        code = RdnListOf(static_cast<Asn1Choice*>(tbs[kTbsSubject]), &rdns);
    } else if (selector == kIssuerName) {
        code = GetIssuerName(*certificate, &rdns);
    } else {
        throw static_cast<int>(rc::RC_BAD_NAME_SELECTOR);
    }
    if (code != rc::RC_OK) throw static_cast<int>(code);

    char work[kNameFieldBufferSize];
    std::uint32_t size = sizeof work;
    code = FindNameAttribute(rdns, oid, oidSize, work, &size);
    // Working through `work` keeps the caller's `text` unchanged when the answer is 370 or 49.
    if (code == rc::RC_OK) std::memcpy(text, work, size + 1);
    return code;
}

}  // namespace certificates

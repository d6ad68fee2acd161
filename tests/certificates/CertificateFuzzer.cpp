// libFuzzer target: decode any input as a certificate, read every attribute
// of both names and look each one up by its type, then release.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "certificates/Asn1Choice.h"
#include "certificates/CertificateProperties.h"
#include "certificates/CertificateSchema.h"
#include "certificates/DecoderResultCode.h"
#include "certificates/X509Name.h"

using namespace certificates;

namespace {

// A count failure abandons the rest of the name, while an attribute that cannot be read is
// skipped. Each attribute read is looked up again by its own OID octets, and any int thrown by the
// lookup is swallowed.
void ReadName(asn1List* rdns) {
    for (std::uint32_t r = 0; r < rdns->elementCount; ++r) {
        std::uint32_t count = 0;
        if (CountRdnAttributes(rdns, r, &count) != rc::RC_OK) return;
        for (std::uint32_t a = 0; a < count; ++a) {
            std::uint8_t value[1024], oid[256], cls, constructed, tag;
            // In-out sizes: each starts as the buffer capacity and GetNameAttribute writes back
            // the length it used.
            std::uint32_t valueLength = sizeof value, oidSize = sizeof oid;
            if (GetNameAttribute(rdns, r, a, value, &valueLength, &cls, &constructed, &tag, oid, &oidSize) !=
                rc::RC_OK) {
                continue;
            }
            char text[kNameFieldBufferSize];
            std::uint32_t textSize = sizeof text;
            try {
                FindNameAttribute(rdns, oid, oidSize, text, &textSize);
            } catch (int) {
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Larger inputs are skipped because ParseCertificate takes a 32-bit length.
    if (size > UINT32_MAX) return 0;
    Certificate* certificate = nullptr;
    if (ParseCertificate(data, static_cast<std::uint32_t>(size), &certificate) != rc::RC_OK) return 0;
    char text[kNameFieldBufferSize];
    for (const char* oid : {"2.5.4.3", "2.5.4.10", "1.2.840.113549.1.9.1"}) {
        for (const std::int32_t selector : {kSubjectName, kIssuerName}) {
            try {
                GetNameFieldByOid(&certificate, selector, oid, text);
            } catch (int) {
            }
        }
    }
    // The certificate record is read as a pointer array: the TBS part sits at kCertificateTbs, and
    // its subject is a choice whose alternative value is the RDN list.
    auto** tbs = static_cast<void**>(reinterpret_cast<void**>(certificate)[kCertificateTbs]);
    ReadName(static_cast<asn1List*>(static_cast<Asn1Choice*>(tbs[kTbsSubject])->alternativeValue));
    asn1List* issuer = nullptr;
    // The issuer is read only if GetIssuerName hands back its list.
    if (GetIssuerName(certificate, &issuer) == rc::RC_OK) ReadName(issuer);
    FreeCertificate(&certificate);
    return 0;
}

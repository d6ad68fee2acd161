#pragma once

// A certificate assembled from parts, for shapes openssl does not make
// (unique identifiers, odd names). Every part is a whole DER element; an
// empty part is left out.

#include <string>
#include <vector>

namespace certificates_test {

// One attribute: the OID content octets and the whole value element.
struct Attribute {
    std::string oid;
    std::string value;
};

// A Name from RDNs, each a list of attributes.
std::string NameOf(const std::vector<std::vector<Attribute>>& rdns);
// An attribute value of the given universal tag.
std::string Utf8(const std::string& text);
std::string Printable(const std::string& text);
std::string Bmp(const std::u16string& text);

extern const std::string kCommonName;  // 2.5.4.3 content octets

struct SyntheticCertificate {
    std::string version;  // [0] EXPLICIT INTEGER
    std::string serial;
    std::string signature;
    std::string issuer;
    std::string validity;
    std::string subject;
    std::string publicKey;
    std::string issuerUniqueId;
    std::string subjectUniqueId;
    std::string extensions;

    SyntheticCertificate();  // a small valid v3 certificate without extensions
    std::string Der() const;
};

}  // namespace certificates_test

/*
 * Builds DER test certificates from parts that are each a whole element. The constructor fills a
 * small default for every field except the unique identifiers and extensions, the name helpers
 * make other subjects, and Der nests the fields into the tbs SEQUENCE and then the outer SEQUENCE.
 */
#include "tests/certificates/SyntheticCertificate.h"

#include "tests/certificates/TestBytes.h"

namespace certificates_test {

const std::string kCommonName = Hex("55 04 03");

// Each RDN becomes a SET (0x31) of SEQUENCEs (0x30). Each SEQUENCE holds the OID element made from
// the content octets, then the value element as given. Attributes keep the order given, and an
// empty list gives 30 00.
std::string NameOf(const std::vector<std::vector<Attribute>>& rdns) {
    std::string sequence;
    for (const auto& rdn : rdns) {
        std::string set;
        for (const Attribute& a : rdn) set += Tlv(0x30, Tlv(0x06, a.oid) + a.value);
        sequence += Tlv(0x31, set);
    }
    return Tlv(0x30, sequence);
}

std::string Utf8(const std::string& text) { return Tlv(0x0C, text); }
std::string Printable(const std::string& text) { return Tlv(0x13, text); }

// Each UTF-16 unit is written high byte first, so u"A" gives 1E 02 00 41.
std::string Bmp(const std::u16string& text) {
    std::string octets;
    for (char16_t c : text) {
        octets.push_back(static_cast<char>(c >> 8));
        octets.push_back(static_cast<char>(c & 0xFF));
    }
    return Tlv(0x1E, octets);
}

SyntheticCertificate::SyntheticCertificate()
    : version(Hex("A0 03 02 01 02")),
      serial(Hex("02 01 07")),
      signature(Hex("30 0A 06 08 2A 86 48 CE 3D 04 03 02")),
      issuer(NameOf({{{kCommonName, Utf8("Issuer")}}})),
      validity(Hex("30 1E 17 0D") + "250101000000Z" + Hex("17 0D") + "260101000000Z"),
      subject(NameOf({{{kCommonName, Utf8("Subject")}}})),
      publicKey(Hex("30 19 30 13 06 07 2A 86 48 CE 3D 02 01 06 08 2A 86 48 CE 3D 03 01 07 03 02 00 04")) {}

// An empty part adds nothing to the concatenation, which is how unset unique identifiers and
// extensions drop out. The same signature string is used inside tbs and again after it, followed
// by a fixed BIT STRING that does not depend on the tbs bytes.
std::string SyntheticCertificate::Der() const {
    const std::string tbs = Tlv(0x30, version + serial + signature + issuer + validity + subject + publicKey +
                                          issuerUniqueId + subjectUniqueId + extensions);
    return Tlv(0x30, tbs + signature + Hex("03 03 00 AB CD"));
}

}  // namespace certificates_test

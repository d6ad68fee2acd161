// Name attributes read by OID from real certificates, compared with what
// openssl shows for them (fixtures/*.expected, made by make-fixtures.sh),
// from DER, PEM and bare base64 input; then the errors and limits.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "certificates/CertificateProperties.h"
#include "certificates/DecoderResultCode.h"
#include "tests/certificates/SyntheticCertificate.h"
#include "tests/certificates/TestBytes.h"

using namespace certificates;
using namespace certificates_test;

namespace {

// Each name has .der, .pem and .expected files in the fixture directory.
const char* const kFixtures[] = {"ca-ec", "leaf-rsa-utf8", "leaf-ec-bmp", "multi-rdn", "v1-rsa", "long-attribute"};

struct Field {
    rc::ResultCode code;
    std::string hex;  // the text, on 0
};

// Parses, reads one field and frees; a thrown code counts as the result.
Field Read(const std::string& input, std::int32_t selector, const char* oid) {
    // A failed parse must leave the output null. The text buffer is prefilled with 'x' so that a
    // failed lookup can be checked for leaving its first byte untouched, and an int thrown by
    // GetNameFieldByOid is taken as the result code.
    Certificate* certificate = nullptr;
    rc::ResultCode code = ParseCertificate(reinterpret_cast<const std::uint8_t*>(input.data()),
                                           static_cast<std::uint32_t>(input.size()), &certificate);
    if (code != rc::RC_OK) {
        EXPECT_EQ(certificate, nullptr);
        return {code, ""};
    }
    char text[kNameFieldBufferSize];
    std::memset(text, 'x', sizeof text);
    try {
        code = GetNameFieldByOid(&certificate, selector, oid, text);
    } catch (int thrown) {
        code = thrown;
    }
    FreeCertificate(&certificate);
    EXPECT_EQ(certificate, nullptr);
    if (code != rc::RC_OK) {
        EXPECT_EQ(text[0], 'x') << "the buffer was written on " << code;
        return {code, ""};
    }
    // The text is taken up to its first NUL and hex-encoded so it can be compared with the hex in
    // the .expected file.
    return {code, ToHex(std::string(text))};
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so replacing "\n" with "\r\n" does not find the
    // "\n" it just wrote and loop forever.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The forms one certificate may come in.
std::vector<std::pair<std::string, std::string>> Forms(const std::string& name) {
    const std::string pem = ReadFixture(name + ".pem");
    std::string bare;  // the base64 lines without the armour
    std::istringstream lines(pem);
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 is a starts-with test, so every armour line is dropped and only
        // the base64 lines are kept.
        if (line.rfind("-----", 0) != 0) bare += line + "\n";
    }
    return {
        {"DER", ReadFixture(name + ".der")},
        {"PEM", pem},
        {"PEM with CRLF", Replace(pem, "\n", "\r\n")},
        {"PEM with spaced markers", Replace(Replace(pem, "-----BEGIN", "----- BEGIN"), "-----END", "----- END")},
        {"PEM after other text", "Certificate:\n" + pem + "trailing words"},
        {"bare base64", bare},
        {"bare base64, one line", Replace(bare, "\n", "")},
    };
}

// Each .expected line holds three whitespace-separated tokens: which name, the OID and the hex of
// the text, or the marker "!49" where RC_BUFFER_TOO_SMALL is expected. Every input form of every
// fixture must give the same result.
TEST(CertificateFields, ValuesMatchOpenssl) {
    for (const char* name : kFixtures) {
        std::ifstream expected(std::string(PELLUCORE_CERT_FIXTURES) + "/" + name + ".expected");
        ASSERT_TRUE(expected) << name;
        const auto forms = Forms(name);
        int lines = 0;
        for (std::string which, oid, hex; expected >> which >> oid >> hex; ++lines) {
            // Any word other than "subject" selects the issuer.
            const std::int32_t selector = which == "subject" ? kSubjectName : kIssuerName;
            for (const auto& [form, bytes] : forms) {
                ASSERT_FALSE(bytes.empty()) << name << " " << form;
                const Field field = Read(bytes, selector, oid.c_str());
                if (hex == "!49") {
                    EXPECT_EQ(field.code, rc::RC_BUFFER_TOO_SMALL) << name << " " << form << " " << oid;
                } else {
                    EXPECT_EQ(field.code, rc::RC_OK) << name << " " << form << " " << which << " " << oid;
                    EXPECT_EQ(field.hex, hex) << name << " " << form << " " << which << " " << oid;
                }
            }
        }
        // Requiring at least four lines keeps an empty or truncated .expected file from passing
        // unnoticed.
        EXPECT_GE(lines, 4) << name;
    }
}

// Each case parses the same certificate again, so only the selector and OID text vary; a prefix of
// a present OID does not match, empty OID text reads as not found rather than invalid, and 29 arcs
// are rejected.
TEST(CertificateFields, Errors) {
    const std::string der = ReadFixture("leaf-rsa-utf8.der");
    struct Case {
        const char* what;
        std::int32_t selector;
        const char* oid;
        rc::ResultCode code;
    };
    const Case cases[] = {
        {"missing attribute", kSubjectName, "2.5.4.5", rc::RC_ATTRIBUTE_NOT_FOUND},
        {"missing in the issuer", kIssuerName, "2.5.4.7", rc::RC_ATTRIBUTE_NOT_FOUND},
        {"prefix of a present OID", kSubjectName, "2.5.4", rc::RC_ATTRIBUTE_NOT_FOUND},
        {"selector 2", 2, "2.5.4.3", rc::RC_BAD_NAME_SELECTOR},
        {"selector -1", -1, "2.5.4.3", rc::RC_BAD_NAME_SELECTOR},
        {"bad OID text", kSubjectName, "2.5..3", rc::RC_INVALID_ARGUMENT},
        {"OID text with trailing letters", kSubjectName, "2.5.4.3a", rc::RC_INVALID_ARGUMENT},
        {"29 arcs", kSubjectName, "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25.26.27.28.29",
         rc::RC_INVALID_ARGUMENT},
        {"empty OID text", kSubjectName, "", rc::RC_ATTRIBUTE_NOT_FOUND},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(der, c.selector, c.oid).code, c.code) << c.what;

    // A null certificate makes GetNameFieldByOid throw an int instead of returning one; the inner
    // handler checks the value and rethrows so EXPECT_THROW still sees the int.
    char text[kNameFieldBufferSize];
    Certificate* none = nullptr;
    EXPECT_THROW(
        {
            try {
                GetNameFieldByOid(&none, kSubjectName, "2.5.4.3", text);
            } catch (int code) {
                EXPECT_EQ(code, rc::RC_INVALID_ARGUMENT);
                throw;
            }
        },
        int);
    EXPECT_THROW(FindNameAttribute(nullptr, nullptr, 0, text, nullptr), int);
    // Null input with a nonzero length comes back as a return code, not a throw.
    EXPECT_EQ(ParseCertificate(nullptr, 3, &none), rc::RC_INVALID_ARGUMENT);
}

TEST(CertificateFields, InputThatIsNeitherDerNorPem) {
    // Decoded as it stands: "no" reads as a header whose length runs past the input.
    EXPECT_EQ(Read("not a certificate", kSubjectName, "2.5.4.3").code, rc::RC_BUFFER_TOO_SMALL);
    // A lone INTEGER, empty input and a single octet all fail as malformed rather than as too
    // short.
    EXPECT_EQ(Read("\x02\x01\x05", kSubjectName, "2.5.4.3").code, rc::RC_ASN1_MALFORMED);
    EXPECT_EQ(Read("", kSubjectName, "2.5.4.3").code, rc::RC_ASN1_MALFORMED);
    EXPECT_EQ(Read("0", kSubjectName, "2.5.4.3").code, rc::RC_ASN1_MALFORMED);
    // Base64 of something that is not a certificate: 30 03 02 01 05.
    EXPECT_EQ(Read("MAMCAQU=", kSubjectName, "2.5.4.3").code, rc::RC_ASN1_MALFORMED);
    // A DER certificate followed by other octets.
    EXPECT_EQ(Read(ReadFixture("v1-rsa.der") + "trailing", kSubjectName, "2.5.4.3").hex, "c2e5f0f1e8ff20eee4e8ed");
}

// Each inner vector becomes one RDN of the subject and holds that RDN's attributes, in order.
std::string WithSubject(const std::vector<std::vector<Attribute>>& rdns) {
    SyntheticCertificate parts;
    parts.subject = NameOf(rdns);
    return parts.Der();
}

// A countryName RDN precedes the common name, so the lookup must pass over another RDN first. 1023
// octets is the longest value returned; from 1024 on the result is RC_BUFFER_TOO_SMALL, including
// 70000, whose DER length takes three octets.
TEST(CertificateFields, ValueLengthLimits) {
    const Attribute before = {Hex("55 04 06"), Printable("RU")};
    struct Case {
        std::size_t length;
        rc::ResultCode code;
    };
    for (const Case c : {Case{1023, rc::RC_OK}, Case{1024, rc::RC_BUFFER_TOO_SMALL}, Case{1025, rc::RC_BUFFER_TOO_SMALL},
                         Case{70000, rc::RC_BUFFER_TOO_SMALL}}) {
        const std::string value(c.length, 'v');
        const std::string der = WithSubject({{before}, {{kCommonName, Printable(value)}}});
        const Field field = Read(der, kSubjectName, "2.5.4.3");
        EXPECT_EQ(field.code, c.code) << c.length;
        if (c.code == rc::RC_OK) {
            EXPECT_EQ(field.hex, ToHex(value));
        }
    }
}

// A 5000-octet description and a 122-octet OID come before the common name; neither stops the
// lookup, and the four Cyrillic letters come back as four octets, one per letter.
TEST(CertificateFields, AnUnrelatedLongAttributeDoesNotStopTheSearch) {
    // A long value, then a type longer than 99 octets, before the common name.
    const std::string longType = Hex("2A 03") + std::string(120, '\x01');
    const std::string der = WithSubject({{{Hex("55 04 0D"), Utf8(std::string(5000, 'd'))}},
                                         {{longType, Utf8("odd")}},
                                         {{kCommonName, Utf8("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD")}}});
    EXPECT_EQ(Read(der, kSubjectName, "2.5.4.3").hex, "c8e2e0ed");
    // The oversized value fails only when that attribute is the one asked for, and an absent
    // surname gives not found.
    EXPECT_EQ(Read(der, kSubjectName, "2.5.4.13").code, rc::RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(Read(der, kSubjectName, "2.5.4.4").code, rc::RC_ATTRIBUTE_NOT_FOUND);
}

// The first matching attribute inside the first RDN is returned; the later one in the same RDN and
// the one in the next RDN are ignored.
TEST(CertificateFields, FirstOfTwoEqualTypesWins) {
    const std::string der = WithSubject({{{kCommonName, Utf8("first")}, {kCommonName, Utf8("second")}},
                                         {{kCommonName, Utf8("third")}}});
    EXPECT_EQ(Read(der, kSubjectName, "2.5.4.3").hex, ToHex("first"));
}

// A BMP string of eight characters comes back as eight octets, an empty UTF8String as empty text
// and an IA5String (tag 0x16) as its raw bytes; an empty subject gives not found.
TEST(CertificateFields, ValueTypes) {
    const std::string der = WithSubject({{{kCommonName, Bmp(u"\u041F\u0451\u0442\u0440 \u00AB\u2116\u00BB")}},
                                         {{Hex("55 04 0A"), Utf8("")}},
                                         {{Hex("55 04 0B"), Hex("16 03") + "a@b"}}});
    EXPECT_EQ(Read(der, kSubjectName, "2.5.4.3").hex, "cfb8f2f020abb9bb");
    EXPECT_EQ(Read(der, kSubjectName, "2.5.4.10").hex, "");
    EXPECT_EQ(Read(der, kSubjectName, "2.5.4.11").hex, ToHex("a@b"));
    EXPECT_EQ(Read(WithSubject({}), kSubjectName, "2.5.4.3").code, rc::RC_ATTRIBUTE_NOT_FOUND);
}

}  // namespace

// The shape of decoded certificates: defaults, optional parts, time and
// name choices, algorithm parameters.

#include <gtest/gtest.h>

#include "certificates/Asn1Any.h"
#include "certificates/Asn1BitString.h"
#include "certificates/Asn1Choice.h"
#include "certificates/Asn1Object.h"
#include "certificates/Asn1Pars.h"
#include "certificates/Asn1Value.h"
#include "certificates/CertificateSchema.h"
#include "certificates/DecoderResultCode.h"
#include "certificates/asn1List.h"
#include "tests/certificates/SyntheticCertificate.h"
#include "tests/certificates/TestBytes.h"

using namespace certificates;
using namespace certificates_test;

namespace {

// Decodes a whole certificate against CertificateDescriptor into a tree in which each SEQUENCE is
// an array of void pointers indexed by the k constants. The destructor hands the root to FreeValue
// whether or not decoding succeeded. The consumed count is never checked.
class Tree {
public:
    explicit Tree(const std::string& der) {
        std::uint32_t consumed = 0;
        code_ = DecodeElement(reinterpret_cast<const std::uint8_t*>(der.data()), static_cast<std::uint32_t>(der.size()),
                              &CertificateDescriptor, &root_, &consumed);
    }
    ~Tree() { FreeValue(&CertificateDescriptor, root_); }
    rc::ResultCode code() const { return code_; }
    void* const* Root() const { return static_cast<void* const*>(root_); }
    // The TBS part sits at kCertificateTbs of the root array and is itself an array, so its fields
    // index it directly.
    void* const* Tbs() const { return static_cast<void* const*>(Root()[kCertificateTbs]); }

private:
    void* root_ = nullptr;
    rc::ResultCode code_;
};

// Gives the content octets only, without tag or length, so a version reads as 02 and a flag as ff.
std::string ValueHex(const void* value) {
    const auto* v = static_cast<const Asn1Value*>(value);
    return ToHex(v->content, v->contentLength);
}

// Gives the whole encoding, tag and length included, which is how an ANY parameter is kept: a NULL
// reads 0500.
std::string AnyHex(const void* value) {
    const auto* a = static_cast<const Asn1Any*>(value);
    return ToHex(a->encoding, a->encodingLength);
}

// A version 1 certificate has no version field, yet the tree holds the default 00, while the
// absent optional parts stay null. Version 3 is encoded as 02.
TEST(CertificateSchema, VersionOneHasTheDefaultVersionAndNoExtensions) {
    const Tree v1(ReadFixture("v1-rsa.der"));
    ASSERT_EQ(v1.code(), rc::RC_OK);
    EXPECT_EQ(ValueHex(v1.Tbs()[kTbsVersion]), "00");
    EXPECT_EQ(v1.Tbs()[kTbsExtensions], nullptr);
    EXPECT_EQ(v1.Tbs()[kTbsIssuerUniqueId], nullptr);

    const Tree v3(ReadFixture("leaf-rsa-utf8.der"));
    ASSERT_EQ(v3.code(), rc::RC_OK);
    EXPECT_EQ(ValueHex(v3.Tbs()[kTbsVersion]), "02");
}

TEST(CertificateSchema, ExtensionsCarryTheirCriticalFlag) {
    // keyUsage is marked critical, subjectAltName is not.
    const Tree tree(ReadFixture("leaf-rsa-utf8.der"));
    ASSERT_EQ(tree.code(), rc::RC_OK);
    const auto* extensions = static_cast<const asn1List*>(tree.Tbs()[kTbsExtensions]);
    ASSERT_NE(extensions, nullptr);
    int seen = 0;
    // Each extension is an array whose element 0 is the identifier and element 1 the critical
    // flag. seen counts the two known ones, so a missing extension fails the final check instead
    // of passing silently.
    for (std::uint32_t i = 0; i < extensions->elementCount; ++i) {
        const auto* const* extension = static_cast<void* const*>(extensions->elements[i]);
        const std::string id = ValueHex(extension[0]);
        if (id == "551d0f") {
            EXPECT_EQ(ValueHex(extension[1]), "ff");
            ++seen;
        } else if (id == "551d11") {
            EXPECT_EQ(ValueHex(extension[1]), "00");
            ++seen;
        }
    }
    EXPECT_EQ(seen, 2);
}

TEST(CertificateSchema, UtcAndGeneralizedTimesAreTheTwoAlternatives) {
    // The CA's notAfter lies after 2049.
    const Tree tree(ReadFixture("ca-ec.der"));
    ASSERT_EQ(tree.code(), rc::RC_OK);
    const auto* const* validity = static_cast<void* const*>(tree.Tbs()[kTbsValidity]);
    const auto* notBefore = static_cast<const Asn1Choice*>(validity[0]);
    const auto* notAfter = static_cast<const Asn1Choice*>(validity[1]);
    // Alternative 0 is UTCTime (universal tag 23) and alternative 1 is GeneralizedTime (tag 24).
    // Fifteen content octets fit the YYYYMMDDHHMMSSZ form of a GeneralizedTime.
    EXPECT_EQ(notBefore->alternativeIndex, 0u);
    EXPECT_EQ(static_cast<const Asn1Value*>(notBefore->alternativeValue)->valueType, 23u);
    EXPECT_EQ(notAfter->alternativeIndex, 1u);
    EXPECT_EQ(static_cast<const Asn1Value*>(notAfter->alternativeValue)->valueType, 24u);
    EXPECT_EQ(static_cast<const Asn1Value*>(notAfter->alternativeValue)->contentLength, 15u);
}

TEST(CertificateSchema, AlgorithmParametersAreOptional) {
    const Tree tree(ReadFixture("leaf-rsa-utf8.der"));
    ASSERT_EQ(tree.code(), rc::RC_OK);
    // Signed with ECDSA (no parameters); the key is RSA (a NULL parameter).
    EXPECT_EQ(static_cast<void* const*>(tree.Root()[1])[1], nullptr);
    const auto* const* keyInfo = static_cast<void* const*>(tree.Tbs()[kTbsSubjectPublicKeyInfo]);
    EXPECT_EQ(AnyHex(static_cast<void* const*>(keyInfo[0])[1]), "0500");
}

TEST(CertificateSchema, UniqueIdentifiersAreBitStrings) {
    SyntheticCertificate parts;
    parts.issuerUniqueId = Hex("81 02 00 11");
    parts.subjectUniqueId = Hex("82 03 04 22 3F");
    const Tree tree(parts.Der());
    ASSERT_EQ(tree.code(), rc::RC_OK);
    // The first content octet of each unique identifier is its unused-bit count. 82 03 04 22 3F
    // has four unused bits, and the expected content 2230 has the four low bits of 3F cleared.
    const auto* issuerId = static_cast<const Asn1BitString*>(tree.Tbs()[kTbsIssuerUniqueId]);
    const auto* subjectId = static_cast<const Asn1BitString*>(tree.Tbs()[kTbsSubjectUniqueId]);
    ASSERT_NE(issuerId, nullptr);
    ASSERT_NE(subjectId, nullptr);
    EXPECT_EQ(ToHex(issuerId->content, issuerId->contentLength), "11");
    EXPECT_EQ(subjectId->unusedBits, 4);
    EXPECT_EQ(ToHex(subjectId->content, subjectId->contentLength), "2230");
}

// Each row changes one part of an otherwise valid SyntheticCertificate and names the code the
// decoder must give. The first row proves that the untouched build decodes, so every other outcome
// comes from that row's own change. Accepted rows sit among refused ones to pin the line: a
// missing version and an empty subject pass, while a BOOLEAN of 01 and a non-minimal INTEGER are
// refused as bad primitives.
TEST(CertificateSchema, RefusedShapes) {
    struct Shape {
        const char* what;
        void (*change)(SyntheticCertificate&);
        rc::ResultCode code;
    };
    const Shape shapes[] = {
        {"valid as built", [](SyntheticCertificate&) {}, rc::RC_OK},
        {"no version", [](SyntheticCertificate& c) { c.version.clear(); }, rc::RC_OK},
        {"attribute value of context class",
         [](SyntheticCertificate& c) { c.subject = NameOf({{{kCommonName, Hex("80 01 41")}}}); },
         rc::RC_ASN1_MALFORMED},
        {"empty subject", [](SyntheticCertificate& c) { c.subject = Hex("30 00"); }, rc::RC_OK},
        {"name as a SET", [](SyntheticCertificate& c) { c.subject = Hex("31 00"); }, rc::RC_ASN1_MALFORMED},
        {"version not minimal", [](SyntheticCertificate& c) { c.version = Hex("A0 04 02 02 00 02"); },
         rc::RC_ASN1_BAD_PRIMITIVE},
        {"serial missing", [](SyntheticCertificate& c) { c.serial.clear(); }, rc::RC_ASN1_MALFORMED},
        {"critical flag 01",
         [](SyntheticCertificate& c) { c.extensions = Hex("A3 0E 30 0C 30 0A 06 03 55 1D 0F 01 01 01 04 00"); },
         rc::RC_ASN1_BAD_PRIMITIVE},
        {"extensions in order",
         [](SyntheticCertificate& c) { c.extensions = Hex("A3 0B 30 09 30 07 06 03 55 1D 0F 04 00"); }, rc::RC_OK},
        {"time of another type", [](SyntheticCertificate& c) { c.validity = Hex("30 04 04 00 04 00"); },
         rc::RC_ASN1_MALFORMED},
    };
    for (const Shape& s : shapes) {
        // A fresh builder each round keeps one row's change from reaching the next.
        SyntheticCertificate parts;
        s.change(parts);
        const Tree tree(parts.Der());
        EXPECT_EQ(tree.code(), s.code) << s.what;
    }
}

}  // namespace

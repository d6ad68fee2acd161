// Reading one attribute of a decoded name with the two-call protocol.

#include <gtest/gtest.h>

#include "certificates/Asn1Choice.h"
#include "certificates/CertificateProperties.h"
#include "certificates/CertificateSchema.h"
#include "certificates/DecoderResultCode.h"
#include "certificates/X509Name.h"
#include "tests/certificates/SyntheticCertificate.h"
#include "tests/certificates/TestBytes.h"

using namespace certificates;
using namespace certificates_test;

namespace {

// Parses a synthetic certificate whose subject has two RDNs: RDN 0 holds one attribute and RDN 1
// holds two. rdns_ then points at the parsed RDN list that every test reads.
class Subject : public ::testing::Test {
protected:
    void SetUp() override {
        SyntheticCertificate parts;
        // RDN 0: C=RU; RDN 1: CN as UTF8String + O, multi-valued.
        parts.subject = NameOf({{{Hex("55 04 06"), Printable("RU")}},
                                {{kCommonName, Utf8("Ivan")}, {Hex("55 04 0A"), Utf8("Org")}}});
        der_ = parts.Der();
        ASSERT_EQ(ParseCertificate(reinterpret_cast<const std::uint8_t*>(der_.data()),
                                   static_cast<std::uint32_t>(der_.size()), &certificate_),
                  rc::RC_OK);
        // The parsed certificate is read as an array of pointers indexed by the schema constants.
        // The subject slot holds an Asn1Choice, and its alternativeValue is the RDN list.
        void* const* tbs = static_cast<void* const*>(reinterpret_cast<void**>(certificate_)[kCertificateTbs]);
        rdns_ = static_cast<asn1List*>(static_cast<Asn1Choice*>(tbs[kTbsSubject])->alternativeValue);
    }
    void TearDown() override { FreeCertificate(&certificate_); }

    std::string der_;
    Certificate* certificate_ = nullptr;
    asn1List* rdns_ = nullptr;
    // 0xEE is never a valid class, constructed flag or tag here, so a test can tell whether a call
    // wrote these outputs.
    std::uint8_t cls_ = 0xEE, constructed_ = 0xEE, tag_ = 0xEE;
};

// With both buffers null, the call only reports sizes. The value is 4 bytes for "Ivan", and the
// OID is 4 bytes: a leading length byte followed by its three content octets, as the next test
// shows.
TEST_F(Subject, SizesWithoutBuffers) {
    std::uint32_t valueLength = 0, oidSize = 0;
    EXPECT_EQ(GetNameAttribute(rdns_, 1, 0, nullptr, &valueLength, &cls_, &constructed_, &tag_, nullptr, &oidSize),
              rc::RC_OK);
    EXPECT_EQ(valueLength, 4u);
    EXPECT_EQ(oidSize, 4u);
    EXPECT_EQ(cls_, 0);
    EXPECT_EQ(constructed_, 0);
}

// Indexes are RDN, then attribute. (1,1) is the UTF8String "Org" with tag 12, and (0,0) is the
// PrintableString "RU" with tag 19.
TEST_F(Subject, BothBuffersGiven) {
    std::uint8_t value[16] = {}, oid[16] = {};
    std::uint32_t valueLength = sizeof value, oidSize = sizeof oid;
    EXPECT_EQ(GetNameAttribute(rdns_, 1, 1, value, &valueLength, &cls_, &constructed_, &tag_, oid, &oidSize),
              rc::RC_OK);
    EXPECT_EQ(ToHex(value, valueLength), ToHex("Org"));
    EXPECT_EQ(ToHex(oid, oidSize), "0355040a");
    EXPECT_EQ(tag_, 12);

    // Both sizes must be reset before each call, because a call overwrites them with the lengths
    // it wrote.
    valueLength = sizeof value;
    oidSize = sizeof oid;
    EXPECT_EQ(GetNameAttribute(rdns_, 0, 0, value, &valueLength, &cls_, &constructed_, &tag_, oid, &oidSize),
              rc::RC_OK);
    EXPECT_EQ(tag_, 19);
}

// A value buffer of 3 bytes for the 4-byte "Ivan" is refused, and the needed size is written back.
// tag_ still holds 0xEE, so nothing else is written on refusal.
TEST_F(Subject, BuffersTooSmall) {
    std::uint8_t value[16] = {}, oid[16] = {};
    std::uint32_t valueLength = 3, oidSize = sizeof oid;
    EXPECT_EQ(GetNameAttribute(rdns_, 1, 0, value, &valueLength, &cls_, &constructed_, &tag_, oid, &oidSize),
              rc::RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(valueLength, 4u);
    EXPECT_EQ(tag_, 0xEE);

    valueLength = sizeof value;
    oidSize = 3;
    // When only the OID buffer is short, both needed sizes are still reported.
    EXPECT_EQ(GetNameAttribute(rdns_, 1, 0, value, &valueLength, &cls_, &constructed_, &tag_, oid, &oidSize),
              rc::RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(oidSize, 4u);
    EXPECT_EQ(valueLength, 4u);

    // One buffer alone is not enough to copy the value.
    valueLength = sizeof value;
    oidSize = 0;
    EXPECT_EQ(GetNameAttribute(rdns_, 1, 0, value, &valueLength, &cls_, &constructed_, &tag_, nullptr, &oidSize),
              rc::RC_BUFFER_TOO_SMALL);
}

// Only RDN indexes 0 and 1 exist, and RDN 0 has a single attribute, so (2,0) and (0,1) are out of
// range. A null list and a null valueLength are refused in the same way.
TEST_F(Subject, IndexesAndArguments) {
    std::uint32_t valueLength = 0, oidSize = 0;
    EXPECT_EQ(GetNameAttribute(rdns_, 2, 0, nullptr, &valueLength, &cls_, &constructed_, &tag_, nullptr, &oidSize),
              rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(GetNameAttribute(rdns_, 0, 1, nullptr, &valueLength, &cls_, &constructed_, &tag_, nullptr, &oidSize),
              rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(GetNameAttribute(nullptr, 0, 0, nullptr, &valueLength, &cls_, &constructed_, &tag_, nullptr, &oidSize),
              rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(GetNameAttribute(rdns_, 0, 0, nullptr, nullptr, &cls_, &constructed_, &tag_, nullptr, &oidSize),
              rc::RC_INVALID_ARGUMENT);
    // A list that gives an element count but no element array is reported as a missing part, not
    // as a bad argument.
    const asn1List withoutArray = {1, nullptr, 0};
    EXPECT_EQ(
        GetNameAttribute(&withoutArray, 0, 0, nullptr, &valueLength, &cls_, &constructed_, &tag_, nullptr, &oidSize),
        rc::RC_ASN1_MISSING_PART);
}

}  // namespace

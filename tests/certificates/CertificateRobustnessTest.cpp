// Cut, broken and starved input: every failure is clean, nothing is read
// past the input and nothing is left allocated.

#include <gtest/gtest.h>

#include <string>

#include "certificates/CertificateProperties.h"
#include "certificates/DecoderResultCode.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/certificates/HeapProbe.h"
#include "tests/certificates/TestBytes.h"

using namespace certificates;
using namespace certificates_test;
using testsupport::GuardedBuffer;

namespace {

// Each proper prefix, from zero octets up to one short of the whole, gets its own GuardedBuffer,
// so a read past the cut faults at once. Each prefix must fail, leave the output pointer null and
// free what it allocated. Only then is the whole fixture shown to parse, which proves the failures
// came from the cut and not from a bad fixture.
TEST(CertificateRobustness, EveryPrefixFailsCleanly) {
    for (const char* name : {"leaf-rsa-utf8.der", "multi-rdn.der"}) {
        const std::string der = ReadFixture(name);
        ASSERT_FALSE(der.empty());
        // One probe spans every prefix, so a block leaked by any earlier parse would still show in
        // LiveBlocks for every later one.
        HeapProbe heap;
        for (std::size_t n = 0; n < der.size(); ++n) {
            const GuardedBuffer prefix(der.substr(0, n));
            Certificate* certificate = nullptr;
            const rc::ResultCode code = ParseCertificate(prefix.data(), prefix.size(), &certificate);
            EXPECT_NE(code, rc::RC_OK) << name << " " << n;
            EXPECT_EQ(certificate, nullptr) << n;
            EXPECT_EQ(heap.LiveBlocks(), 0) << n;
        }
        const GuardedBuffer whole(der);
        Certificate* certificate = nullptr;
        EXPECT_EQ(ParseCertificate(whole.data(), whole.size(), &certificate), rc::RC_OK);
        FreeCertificate(&certificate);
        EXPECT_EQ(heap.LiveBlocks(), 0);
    }
}

// Prefixes step by seven characters to keep the run short. FreeCertificate runs after every parse
// because prefixes near the end may decode, and the live-block check then holds for both outcomes.
TEST(CertificateRobustness, EveryPrefixOfPemFailsCleanly) {
    const std::string pem = ReadFixture("leaf-ec-bmp.pem");
    HeapProbe heap;
    for (std::size_t n = 0; n < pem.size(); n += 7) {
        const GuardedBuffer prefix(pem.substr(0, n));
        Certificate* certificate = nullptr;
        const rc::ResultCode code = ParseCertificate(prefix.data(), prefix.size(), &certificate);
        FreeCertificate(&certificate);
        // Enough base64 lines may hold the whole DER only at the very end.
        if (n + 40 < pem.size()) {
            EXPECT_NE(code, rc::RC_OK) << n;
        }
        EXPECT_EQ(heap.LiveBlocks(), 0) << n;
    }
}

// Each octet is flipped by three masks (its low bit, its high bit and all eight bits), which gives
// three parses per octet. A flipped certificate may still decode. Two lookups then run on it, and
// any int they throw is swallowed, because only over-reads and leaks matter here.
TEST(CertificateRobustness, EveryFlippedOctetFailsOrDecodesCleanly) {
    const std::string der = ReadFixture("multi-rdn.der");
    HeapProbe heap;
    for (std::size_t i = 0; i < der.size(); ++i) {
        for (const unsigned char mask : {0x01, 0x80, 0xFF}) {
            std::string broken = der;
            broken[i] = static_cast<char>(broken[i] ^ mask);
            const GuardedBuffer input(broken);
            Certificate* certificate = nullptr;
            if (ParseCertificate(input.data(), input.size(), &certificate) == rc::RC_OK) {
                char text[kNameFieldBufferSize];
                try {
                    GetNameFieldByOid(&certificate, kSubjectName, "2.5.4.3", text);
                    GetNameFieldByOid(&certificate, kIssuerName, "2.5.4.10", text);
                } catch (int) {
                }
            }
            FreeCertificate(&certificate);
            EXPECT_EQ(heap.LiveBlocks(), 0) << i;
        }
    }
}

// Each allocation of a parse and a lookup, made to fail in turn.
TEST(CertificateRobustness, EveryFailedAllocationIsReportedAndLeavesNothing) {
    // n counts up from 1 with no bound, and each run makes the n-th allocation fail. The loop ends
    // at the first run in which the probe never reached n, and that run must succeed. Every
    // earlier run must report RC_NO_MEMORY, whether returned or thrown, and must leave nothing
    // allocated.
    for (const char* name : {"leaf-rsa-utf8.der", "leaf-ec-bmp.pem"}) {
        const std::string input = ReadFixture(name);
        HeapProbe heap;
        long failures = 0;
        for (long n = 1;; ++n) {
            heap.FailAt(n);
            Certificate* certificate = nullptr;
            rc::ResultCode code = ParseCertificate(reinterpret_cast<const std::uint8_t*>(input.data()),
                                                   static_cast<std::uint32_t>(input.size()), &certificate);
            if (code == rc::RC_OK) {
                char text[kNameFieldBufferSize];
                try {
                    code = GetNameFieldByOid(&certificate, kSubjectName, "2.5.4.3", text);
                } catch (int thrown) {
                    code = thrown;
                }
            }
            FreeCertificate(&certificate);
            EXPECT_EQ(heap.LiveBlocks(), 0) << name << " " << n;
            if (!heap.Failed()) {
                EXPECT_EQ(code, rc::RC_OK) << name;
                break;
            }
            ++failures;
            EXPECT_EQ(code, rc::RC_NO_MEMORY) << name << " allocation " << n;
        }
        // More than 50 failed runs shows the loop walked through many allocations of a parse and a
        // lookup.
        EXPECT_GT(failures, 50) << name;
    }
}

}  // namespace

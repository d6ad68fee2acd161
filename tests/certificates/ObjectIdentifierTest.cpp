// Dotted OID text to EncodedOid.

#include <gtest/gtest.h>

#include <string>

#include "certificates/Asn1ObjectIdentifier.h"
#include "certificates/DecoderResultCode.h"
#include "tests/certificates/TestBytes.h"

using namespace certificates;
using certificates_test::ToHex;

namespace {

// Builds a text of count arcs, 1.2 followed by .2, .3 and so on; for example, Arcs(4) is 1.2.2.3.
std::string Arcs(int count) {
    std::string text = "1.2";
    for (int i = 2; i < count; ++i) text += "." + std::to_string(i);
    return text;
}

TEST(OidFromText, Table) {
    struct Case {
        std::string text;
        rc::ResultCode code;
        const char* encoded;
    };
    const Case cases[] = {
        {"2.5.4.3", rc::RC_OK, "03550403"},
        {"1.2.840.113549", rc::RC_OK, "062a864886f70d"},
        {"1.2.840.113549.1.9.1", rc::RC_OK, "092a864886f70d010901"},
        {"2", rc::RC_OK, "0150"},
        {"", rc::RC_OK, "00"},
        {"0.0", rc::RC_OK, "0100"},
        {"2.05", rc::RC_OK, "0155"},
        {"1.2.4294967295", rc::RC_OK, "062a8fffffff7f"},
        {Arcs(28), rc::RC_OK, nullptr},
        // Refused.
        {"2.5..3", rc::RC_INVALID_ARGUMENT, nullptr},
        {"2.5.x.3", rc::RC_INVALID_ARGUMENT, nullptr},
        {"2.5.4.3x", rc::RC_INVALID_ARGUMENT, nullptr},
        {"2.5.4.", rc::RC_INVALID_ARGUMENT, nullptr},
        {".2.5", rc::RC_INVALID_ARGUMENT, nullptr},
        {"00.1", rc::RC_INVALID_ARGUMENT, nullptr},
        {"-1.2", rc::RC_INVALID_ARGUMENT, nullptr},
        {"+1.2", rc::RC_INVALID_ARGUMENT, nullptr},
        {" 2.5", rc::RC_INVALID_ARGUMENT, nullptr},
        {"1.2.4294967296", rc::RC_INVALID_ARGUMENT, nullptr},
        {"1.2.99999999999999999999", rc::RC_INVALID_ARGUMENT, nullptr},
        {"2.4294967295", rc::RC_INVALID_ARGUMENT, nullptr},  // 2 * 40 + arc does not fit
        {Arcs(29), rc::RC_INVALID_ARGUMENT, nullptr},
        {Arcs(1000), rc::RC_INVALID_ARGUMENT, nullptr},
    };
    for (const Case& c : cases) {
        std::uint8_t out[256];
        std::uint32_t size = sizeof out;
        EXPECT_EQ(OidFromText(c.text.c_str(), out, &size), c.code) << c.text;
        // Rows with a null encoded value check only the result code.
        if (c.code == rc::RC_OK && c.encoded != nullptr) {
            EXPECT_EQ(ToHex(out, size), c.encoded) << c.text;
        }
    }
}

// A null buffer asks only for the size. A buffer that is too small gets RC_BUFFER_TOO_SMALL and
// the needed size, and its contents are left untouched.
TEST(OidFromText, TwoCallProtocol) {
    std::uint32_t size = 0;
    EXPECT_EQ(OidFromText("2.5.4.3", nullptr, &size), rc::RC_OK);
    EXPECT_EQ(size, 4u);
    std::uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    size = 3;
    EXPECT_EQ(OidFromText("2.5.4.3", out, &size), rc::RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(OidFromText(nullptr, out, &size), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(OidFromText("2.5", out, nullptr), rc::RC_INVALID_ARGUMENT);
}

}  // namespace

// PEM armour and its base64.

#include <gtest/gtest.h>

#include <string>

#include "certificates/DecoderResultCode.h"
#include "certificates/pem.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/certificates/HeapProbe.h"
#include "tests/certificates/TestBytes.h"

using namespace certificates;
using namespace certificates_test;
using testsupport::GuardedBuffer;

namespace {

struct Decoded {
    rc::ResultCode code;
    std::string hex;
};

// Asks for the size with a null output, then decodes into a string of exactly that size filled
// with EE. The input is a GuardedBuffer, so any read past the text faults. A failed size query
// returns at once with empty hex.
Decoded Decode(const std::string& text) {
    const GuardedBuffer input(text);
    const char* chars = reinterpret_cast<const char*>(input.data());
    std::uint32_t size = 0;
    rc::ResultCode code = PemToDer(chars, input.size(), nullptr, &size);
    if (code != rc::RC_OK) return {code, ""};
    std::string out(size, '\xEE');
    std::uint32_t written = size;
    code = PemToDer(chars, input.size(), reinterpret_cast<std::uint8_t*>(&out[0]), &written);
    EXPECT_EQ(written, size);
    return {code, ToHex(out)};
}

// The base64 may stand alone or inside BEGIN and END lines. Only CR, LF and space may separate
// quads, and never inside a quad. Padding ends the data, and only separators may follow it. A
// character with bit 7 set decodes as its low seven bits, so D1 reads as Q, yet BD is not taken as
// padding.
TEST(PemToDer, Table) {
    struct Case {
        const char* what;
        std::string text;
        rc::ResultCode code;
        const char* hex;
    };
    const Case cases[] = {
        {"one quad", "QUJD", rc::RC_OK, "414243"},
        {"two padding", "QQ==", rc::RC_OK, "41"},
        {"one padding", "QUI=", rc::RC_OK, "4142"},
        {"padding then more", "QQ==QUJD", rc::RC_BAD_PEM, ""},
        {"padding then separators", "QQ==\r\n \n", rc::RC_OK, "41"},
        {"three characters", "QUJ", rc::RC_BAD_PEM, ""},
        {"empty", "", rc::RC_BAD_PEM, ""},
        {"quad cut short", "QUJDQU", rc::RC_BAD_PEM, ""},
        {"line break inside a quad", "QU\nJD", rc::RC_BAD_PEM, ""},
        {"tab", "QUJD\tQUJD", rc::RC_BAD_PEM, ""},
        {"separators between quads", "QUJD\r\nQUJD QUJD\n", rc::RC_OK, "414243414243414243"},
        {"bit 7 set", "\xD1UJD", rc::RC_OK, "414243"},
        {"0xBD as padding", "QQ\xBD\xBD", rc::RC_BAD_PEM, ""},
        {"= in the first half", "Q=JD", rc::RC_BAD_PEM, ""},
        {"= then a digit", "QU=D", rc::RC_BAD_PEM, ""},
        {"armour", "-----BEGIN X-----\nQUJD\n-----END X-----\n", rc::RC_OK, "414243"},
        {"armour with CRLF", "-----BEGIN X-----\r\nQUJD\r\nQUJD\r\n-----END X-----\r\n", rc::RC_OK, "414243414243"},
        {"spaced markers", "----- BEGIN X -----\nQUJD\n----- END X -----\n", rc::RC_OK, "414243"},
        {"text before the armour", "subject=A\n-----BEGIN X-----\nQUJD\n-----END X-----", rc::RC_OK, "414243"},
        {"no END line", "-----BEGIN X-----\nQUJD\nQUI=", rc::RC_OK, "414243" "4142"},
        {"no END line, text at the end", "-----BEGIN X-----\nQUJD\nend.", rc::RC_BAD_PEM, ""},
        {"BEGIN line without a line feed", "-----BEGIN X-----QUJD", rc::RC_BAD_PEM, ""},
        {"nothing after the BEGIN line", "-----BEGIN X-----\n\r\n", rc::RC_BAD_PEM, ""},
        {"BEGIN marker at the very end", "QUJD-----BEGIN", rc::RC_BAD_PEM, ""},
        {"END marker at the very end", "-----BEGIN X-----\nQUJD-----END", rc::RC_BAD_PEM, ""},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(c.text);
        EXPECT_EQ(d.code, c.code) << c.what;
        EXPECT_EQ(d.hex, c.hex) << c.what;
    }
}

// The size query counts decoded octets: eight characters with one padding give five. A buffer that
// is too small gets the needed size and no write, and text refused while decoding in place comes
// back unchanged.
TEST(PemToDer, TwoCallProtocol) {
    const std::string text = "QUJDQUI=";
    std::uint32_t size = 0;
    EXPECT_EQ(PemToDer(text.data(), 8, nullptr, &size), rc::RC_OK);
    EXPECT_EQ(size, 5u);
    std::uint8_t out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    size = 4;
    EXPECT_EQ(PemToDer(text.data(), 8, out, &size), rc::RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(PemToDer(nullptr, 8, out, &size), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(PemToDer(text.data(), 8, out, nullptr), rc::RC_INVALID_ARGUMENT);
    std::string refused = "QU!D";
    size = 3;
    EXPECT_EQ(PemToDer(refused.data(), 4, reinterpret_cast<std::uint8_t*>(&refused[0]), &size), rc::RC_BAD_PEM);
    EXPECT_EQ(refused, "QU!D");
}

// The output may be the input's own memory. The decoded octets land at the start of the text, and
// size then holds their count, 6 here.
TEST(PemToDer, DecodesIntoItsOwnText) {
    std::string text = "-----BEGIN CERTIFICATE-----\r\nQUJD\r\nREVG\r\n-----END CERTIFICATE-----\r\n";
    std::uint32_t size = static_cast<std::uint32_t>(text.size());
    EXPECT_EQ(PemToDer(text.data(), size, reinterpret_cast<std::uint8_t*>(&text[0]), &size), rc::RC_OK);
    EXPECT_EQ(text.substr(0, size), "ABCDEF");
}

TEST(PemToDer, FixtureDecodesToItsDer) {
    const std::string pem = ReadFixture("leaf-rsa-utf8.pem");
    EXPECT_EQ(Decode(pem).hex, ToHex(ReadFixture("leaf-rsa-utf8.der")));
}

// Even a size query with no output allocates a working buffer. When that first allocation fails,
// the call reports RC_NO_MEMORY and leaves no block behind.
TEST(PemToDer, NoMemoryForTheWorkingBuffer) {
    HeapProbe heap;
    heap.FailAt(1);
    std::uint32_t size = 0;
    EXPECT_EQ(PemToDer("QUJD", 4, nullptr, &size), rc::RC_NO_MEMORY);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

// Returns how many octets a quad yields: 3, 2 or 1 depending on its padding, or -1 for a bad
// character or a misplaced =. Only the counted octets are compared.
TEST(Base64DecodeQuad, Results) {
    struct Case {
        const char* quad;
        int result;
        const char* hex;  // the three octets always written
    };
    const Case cases[] = {
        {"QUJD", 3, "414243"}, {"QUI=", 2, "4142"}, {"QQ==", 1, "41"}, {"QQ=A", -1, nullptr},
        {"Q===", -1, nullptr}, {"!UJD", -1, nullptr}, {"QUJ\xBD", -1, nullptr}, {"////", 3, "ffffff"},
    };
    for (const Case& c : cases) {
        std::uint8_t out[3];
        EXPECT_EQ(Base64DecodeQuad(out, c.quad), c.result) << c.quad;
        if (c.hex != nullptr) {
            EXPECT_EQ(ToHex(out, c.result), c.hex) << c.quad;
        }
    }
}

}  // namespace

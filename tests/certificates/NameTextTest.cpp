// Attribute values as narrow text: UTF8String to Windows-1251, BMPString
// through the code-page conversion, other strings as their octets.

#include <gtest/gtest.h>

#include <string>

#include "certificates/Asn1Descriptor.h"
#include "certificates/DecoderResultCode.h"
#include "certificates/NameText.h"
#include "tests/certificates/TestBytes.h"

using namespace certificates;
using certificates_test::Hex;
using certificates_test::ToHex;

namespace {

struct Text {
    rc::ResultCode code;
    std::string hex;
};

// Converts into a buffer one longer than kMaxNameText. On success it checks for a NUL at the
// reported length, then returns hex so that octets above 7F compare plainly.
Text Convert(std::uint32_t tag, const std::string& content, const AnsiCodePage& ansi = SystemAnsiCodePage()) {
    char text[kMaxNameText + 1];
    std::uint32_t length = 0;
    const rc::ResultCode code = NameValueToText(tag, reinterpret_cast<const std::uint8_t*>(content.data()),
                                                static_cast<std::uint32_t>(content.size()), ansi, text, &length);
    if (code != rc::RC_OK) return {code, ""};
    EXPECT_EQ(text[length], '\0');
    return {code, ToHex(std::string(text, length))};
}

// UTF-8 is decoded to code points, each written as one Windows-1251 octet; for example, D1 91 is
// U+0451, written as b8. Characters the code page lacks and malformed sequences are dropped
// without a replacement, and decoding resumes at the next octet, so 41 D0 42 gives 4142.
TEST(NameText, Utf8ToWindows1251) {
    struct Case {
        const char* what;
        const char* utf8;  // hex
        const char* cp1251;
    };
    const Case cases[] = {
        {"Ivan", "D0 98 D0 B2 D0 B0 D0 BD", "c8e2e0ed"},
        {"Yo first", "D0 81 D0 B6", "a8e6"},
        {"yo", "D1 91", "b8"},
        {"guillemets and numero", "C2 AB 41 C2 BB E2 84 96", "ab41bbb9"},
        {"Ukrainian", "D2 90 D2 91 D0 84 D1 94 D0 86 D1 96 D0 87 D1 97", "a5b4aabab2b3afbf"},
        {"Belarusian", "D0 8E D1 9E", "a1a2"},
        {"Serbian and Macedonian", "D0 82 D1 92 D0 89 D1 99 D0 8F D1 9F D0 83 D1 93", "80908a9a8f9f8183"},
        {"euro, dashes, quotes, ellipsis", "E2 82 AC E2 80 93 E2 80 94 E2 80 9E E2 80 9C E2 80 A6", "889697849385"},
        {"no-break space, section, degree", "C2 A0 C2 A7 C2 B0", "a0a7b0"},
        {"ASCII as it stands", "41 20 7A 7E", "41207a7e"},
        {"characters 1251 lacks are left out", "41 E4 B8 AD 42 C3 A9 43 F0 9F 98 80 44", "41424344"},
        {"continuation without a lead", "41 80 42", "4142"},
        {"lead without a continuation", "41 D0 42", "4142"},
        {"cut at the end", "41 E2 82", "41"},
        {"overlong slash", "C0 AF 41", "41"},
        {"surrogate", "ED A0 80 41", "41"},
        {"beyond U+10FFFF", "F4 90 80 80 41", "41"},
    };
    for (const Case& c : cases) {
        const Text t = Convert(ASN1_UTF8_STRING, Hex(c.utf8));
        EXPECT_EQ(t.code, rc::RC_OK) << c.what;
        EXPECT_EQ(t.hex, c.cp1251) << c.what;
    }
}

TEST(NameText, OtherStringsAreTheirOctets) {
    EXPECT_EQ(Convert(ASN1_PRINTABLE_STRING, "RU").hex, "5255");
    EXPECT_EQ(Convert(20 /* TeletexString */, Hex("E9 41")).hex, "e941");
    EXPECT_EQ(Convert(ASN1_IA5_STRING, "").hex, "");
}

// The limit is on output characters: 1023 fit with the NUL, and 1024 are refused rather than cut.
TEST(NameText, LengthLimits) {
    EXPECT_EQ(Convert(ASN1_PRINTABLE_STRING, std::string(1023, 'a')).code, rc::RC_OK);
    EXPECT_EQ(Convert(ASN1_PRINTABLE_STRING, std::string(1024, 'a')).code, rc::RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(Convert(ASN1_PRINTABLE_STRING, std::string(1025, 'a')).code, rc::RC_BUFFER_TOO_SMALL);
    // 1024 octets of UTF-8 that make 1023 characters fit.
    EXPECT_EQ(Convert(ASN1_UTF8_STRING, std::string(1022, 'a') + Hex("D0 98")).code, rc::RC_OK);
    EXPECT_EQ(Convert(ASN1_UTF8_STRING, std::string(1024, 'a')).code, rc::RC_BUFFER_TOO_SMALL);
}

// BMP octets are read as big-endian pairs and handed to the code page, so five pairs give five
// octets here. An empty string gives empty text.
TEST(NameText, BmpStringGoesThroughTheCodePage) {
    // Cyrillic, and an odd last octet that is ignored.
    const Text t = Convert(ASN1_BMP_STRING, Hex("04 1F 04 51 00 20 00 AB 21 16 00"));
    EXPECT_EQ(t.code, rc::RC_OK);
    EXPECT_EQ(t.hex, "cfb820abb9");
    EXPECT_EQ(Convert(ASN1_BMP_STRING, "").hex, "");
}

// Writes nothing and returns a fixed code, which shows that NameValueToText passes the code page's
// failure through unchanged.
class FailingCodePage final : public AnsiCodePage {
public:
    explicit FailingCodePage(rc::ResultCode code) : code_(code) {}
    rc::ResultCode FromUtf16(const char16_t*, std::uint32_t, char*, std::uint32_t, std::uint32_t* written) const override {
        *written = 0;
        return code_;
    }

private:
    rc::ResultCode code_;
};

TEST(NameText, BmpStringThatCannotBeConvertedIsAnError) {
    EXPECT_EQ(Convert(ASN1_BMP_STRING, Hex("04 1F"), FailingCodePage(rc::RC_FAILED)).code, rc::RC_FAILED);
    EXPECT_EQ(Convert(ASN1_BMP_STRING, Hex("04 1F"), FailingCodePage(rc::RC_BUFFER_TOO_SMALL)).code,
              rc::RC_BUFFER_TOO_SMALL);
}

}  // namespace

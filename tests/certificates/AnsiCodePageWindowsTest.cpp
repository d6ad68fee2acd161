// The system's ANSI conversion of BMPString values, and the Windows-1251
// table of the UTF-8 conversion checked against the system's own code page.
// The test runs with a Russian locale, so the ANSI code page is 1251.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "certificates/AnsiCodePage.h"
#include "certificates/Asn1Descriptor.h"
#include "certificates/DecoderResultCode.h"
#include "certificates/NameText.h"
#include "certificates/Windows1251.h"
#include "tests/certificates/TestBytes.h"

using namespace certificates;
using certificates_test::ToHex;

namespace {

// Checks the library's ANSI conversion on a system whose ANSI code page must be 1251. The first
// test converts UTF-16 text through SystemAnsiCodePage and compares the hex output, including a
// character 1251 lacks, empty text and a buffer too small. The second takes every octet from 0x80
// to 0xFF, checks FromWindows1251 against MultiByteToWideChar, then encodes that character as
// UTF-8 and expects NameValueToText to turn it back into the same single octet.
struct Converted {
    rc::ResultCode code;
    std::string hex;
};

Converted FromUtf16(const std::u16string& text, std::uint32_t capacity) {
    char out[64];
    // A sentinel, so a count the call failed to set would show.
    std::uint32_t written = 12345;
    const rc::ResultCode code = SystemAnsiCodePage().FromUtf16(
        text.data(), static_cast<std::uint32_t>(text.size()), out, capacity, &written);
    return {code, code == rc::RC_OK ? ToHex(std::string(out, written)) : ""};
}

TEST(WindowsAnsiCodePage, IsTheSystemConversion) {
    ASSERT_EQ(GetACP(), 1251u) << "the test expects a Russian locale";
    EXPECT_EQ(FromUtf16(u"\u041F\u0451\u0442\u0440 \u00AB\u2116\u00BB", 64).hex, "cfb8f2f020abb9bb");
    EXPECT_EQ(FromUtf16(u"A\u4E2DB", 64).hex, "413f42");  // a character 1251 lacks
    EXPECT_EQ(FromUtf16(u"", 64).hex, "");
    // Three characters need three octets: capacity 2 is refused, and capacity 3 fits exactly, with
    // no room kept for a terminator.
    EXPECT_EQ(FromUtf16(u"\u041F\u0451\u0442", 2).code, rc::RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(FromUtf16(u"\u041F\u0451\u0442", 3).hex, "cfb8f2");
}

// Encodes a code point below 0x10000 as one to three UTF-8 octets: 0x0401 gives D0 81.
std::string Utf8Of(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

TEST(WindowsAnsiCodePage, Utf8ConversionAgreesWithCodePage1251) {
    for (int octet = 0x80; octet <= 0xFF; ++octet) {
        const char narrow = static_cast<char>(octet);
        wchar_t wide = 0;
        ASSERT_EQ(MultiByteToWideChar(1251, 0, &narrow, 1, &wide, 1), 1);
        EXPECT_EQ(FromWindows1251(static_cast<std::uint8_t>(octet)), static_cast<std::uint32_t>(wide)) << octet;
        const std::string utf8 = Utf8Of(wide);
        char text[kMaxNameText + 1];
        std::uint32_t length = 0;
        ASSERT_EQ(NameValueToText(ASN1_UTF8_STRING, reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                  static_cast<std::uint32_t>(utf8.size()), SystemAnsiCodePage(), text, &length),
                  rc::RC_OK);
        ASSERT_EQ(length, 1u) << octet;
        EXPECT_EQ(static_cast<unsigned char>(text[0]), octet) << std::hex << wide;
    }
}

}  // namespace

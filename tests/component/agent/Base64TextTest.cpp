/*
 * Base64WithoutLineBreaks drops CR and LF only when every other byte is a base64 character or '='.
 * A single other byte, such as '&', a NUL or a space, returns the text unchanged, line breaks
 * included.
 */
#include "component/agent/Base64Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Base64Text, LineBreaksLeaveBase64AndNothingElse) {
    struct Case {
        const char* name;
        std::string text;
        std::string sent;
    };
    // The dashes and spaces of the PEM armour fall outside that set, so the block keeps its lines.
    const std::string pem = "-----BEGIN CERTIFICATE-----\r\nMIIB\r\n-----END CERTIFICATE-----\r\n";
    const Case cases[] = {
        {"CR LF as the platform writes them", "QUJD\r\nREVG\r\nR0g=", "QUJDREVGR0g="},
        {"LF alone and a last line break", "QUJD\nREVG\n", "QUJDREVG"},
        {"a lone CR", "QU\rJD", "QUJD"},
        {"every base64 character", "AZaz09+/=\r\n", "AZaz09+/="},
        {"nothing but line breaks", "\r\n\r\n", ""},
        {"no line break", "QUJD", "QUJD"},
        {"an ampersand keeps the text as it is", "QU\r\nJD&id=X", "QU\r\nJD&id=X"},
        {"a NUL keeps the text as it is", std::string("QU\r\nJD\0", 7), std::string("QU\r\nJD\0", 7)},
        {"a space keeps the text as it is", "QU JD\r\n", "QU JD\r\n"},
        {"a PEM block keeps its lines", pem, pem},
    };
    for (const Case& c : cases) EXPECT_EQ(agent::Base64WithoutLineBreaks(c.text), c.sent) << c.name;
}

}  // namespace

/*
 * Tests for the binary-value helpers. They check that the marker is recognised at the head of a
 * text and that base64 encoding pads groups and breaks lines. They also check that decoding
 * accepts what the encoder writes, including line breaks anywhere, and refuses damaged text with
 * an empty output.
 */
#include "adapters/common/BinaryValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Feeds the string's bytes, including any zero or high bytes, to the encoder as unsigned
// characters.
std::string encode(const std::string& bytes) {
    return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(BinaryValueMarker, IsTheMarkerTextFollowedByAnything) {
    const std::string marker = "6B765706-BAA6-4262-9A0D-985DB1774C92";
    EXPECT_EQ(marker, std::string(BinaryValueMarker));
    EXPECT_TRUE(isBinaryValue(marker.data(), marker.size()));
    EXPECT_TRUE(isBinaryValue((marker + "QUJD").data(), marker.size() + 4));
    // The marker is 36 characters, so a length one short must not count as marked even though the
    // bytes agree.
    EXPECT_FALSE(isBinaryValue(marker.data(), 35));
    std::string lower = marker;
    lower[0] = 'X';
    EXPECT_FALSE(isBinaryValue(lower.data(), lower.size()));
}

TEST(Base64Encode, GroupsPaddingAndLines) {
    EXPECT_EQ("", encode(""));
    EXPECT_EQ("QQ==", encode("A"));
    EXPECT_EQ("QUI=", encode("AB"));
    EXPECT_EQ("QUJD", encode("ABC"));
    EXPECT_EQ("/+8=", encode("\xff\xef"));

    // 48 bytes: exactly one line of 64, no break; 51 bytes: 64, CR LF, 4.
    const std::string line48 = encode(std::string(48, 'x'));
    EXPECT_EQ(64u, line48.size());
    EXPECT_EQ(std::string::npos, line48.find('\r'));
    // 51 bytes are 17 groups of 4, which is 68 characters: 64, then CR LF, then 4 more, for 70 in
    // all.
    const std::string two = encode(std::string(51, 'x'));
    ASSERT_EQ(70u, two.size());
    EXPECT_EQ("\r\n", two.substr(64, 2));
    // Every line but the last is 64 characters; no break at the end.
    const std::string many = encode(std::string(3000, '\x5a'));
    std::size_t at = 0;
    while (true) {
        const std::size_t br = many.find("\r\n", at);
        if (br == std::string::npos) break;
        EXPECT_EQ(64u, br - at);
        at = br + 2;
    }
    EXPECT_GT(many.size() - at, 0u);
    EXPECT_LE(many.size() - at, 64u);
}

TEST(Base64Decode, AcceptsWhatAnEncoderWrites) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    for (const Case c : {Case{"", ""}, Case{"QQ==", "A"}, Case{"QUI=", "AB"}, Case{"QUJD", "ABC"},
                         Case{"QUJD\r\nQUJD", "ABCABC"}, Case{"Q\nU\rJD\r\n", "ABC"},
                         Case{"QUJDQQ==", "ABCA"}}) {
        // The output starts non-empty so the test shows that decoding replaces it rather than
        // appending.
        std::string out = "stale";
        EXPECT_TRUE(base64Decode(c.text, std::strlen(c.text), out)) << c.text;
        EXPECT_EQ(c.bytes, out) << c.text;
    }
    // These lengths cover every remainder modulo 3 and both sides of the 48-byte line boundary.
    for (const std::size_t n : {0u, 1u, 2u, 3u, 47u, 48u, 49u, 1000u}) {
        std::string bytes;
        // Multiplying by 37 and casting to char wraps, so the bytes include high values.
        for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i * 37);
        const std::string text = encode(bytes);
        std::string back;
        ASSERT_TRUE(base64Decode(text.data(), text.size(), back)) << n;
        EXPECT_EQ(bytes, back) << n;
    }
}

TEST(Base64Decode, RefusesDamagedTextInsteadOfTruncating) {
    // Covers a space, short or lone groups, padding in the wrong place or after data, a non-ASCII
    // byte, an unknown symbol and stray padding after a break or a full group.
    for (const char* text : {"QUJD QUJD", "QUJ", "Q", "=QUJ", "Q===", "QQ=A", "QQ==QUJD", "QUJD\x80",
                             "QU-D", "QQ==\r\n=", "QUJD="}) {
        std::string out = "stale";
        EXPECT_FALSE(base64Decode(text, std::strlen(text), out)) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
}

}  // namespace

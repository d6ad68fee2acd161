/*
 * Exercises EncodeBase64 and DecodeBase64 through their two-call protocol. A call with a null
 * buffer answers RC_BASE64_NEED_BUFFER and stores the needed size. A second call with a buffer of
 * that size fills it and stores the count it wrote. The Encode and Decode helpers run both calls,
 * and the tests check the size formula, padding, and which characters the decoder skips or
 * rejects. They also check that refused calls write nothing and leave the size alone.
 */
#include "component/agent/Base64.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "component/ResultCode.h"

namespace {

// Returns marker strings instead of failing, so a broken query or fill shows up in the compared
// text.
std::string Encode(const std::string& bytes) {
    std::int32_t size = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto n = static_cast<std::int32_t>(bytes.size());
    if (agent::EncodeBase64(nullptr, &size, in, n) != rc::RC_BASE64_NEED_BUFFER) return "<no query>";
    // The queried size has room for a NUL, and the fill call replaces it with the count without
    // that NUL.
    std::vector<char> out(size);
    if (agent::EncodeBase64(out.data(), &size, in, n) != rc::RC_OK) return "<failed>";
    return std::string(out.data(), size);
}

struct DecodeResult {
    std::int32_t code;
    std::int32_t queried;  // the size after the query call
    std::string bytes;
};

// The query gives an upper bound and the fill call lowers size to the bytes produced, so "YQ=="
// queries 3 and yields 1.
DecodeResult Decode(const std::string& text) {
    std::int32_t size = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    std::int32_t code = agent::DecodeBase64(nullptr, &size, text.data(), n);
    if (code != rc::RC_BASE64_NEED_BUFFER) return {code, size, {}};
    const std::int32_t queried = size;
    std::vector<unsigned char> out(size);
    code = agent::DecodeBase64(out.data(), &size, text.data(), n);
    // A failed fill yields no bytes.
    return {code, queried, std::string(out.begin(), out.begin() + (code == 0 ? size : 0))};
}

TEST(EncodeBase64, SizeQueryFollowsTheFormula) {
    // 4 * ceil(n/3) + ceil(n/48) + 1, always more than what is written.
    struct Case {
        std::int32_t n;
        std::int32_t needed;
        std::int32_t written;
    };
    // For 49 bytes, 4 * 17 + 2 + 1 = 71 is asked and 68 characters are written, the 4-character
    // groups alone.
    for (const Case c : {Case{1, 6, 4}, Case{3, 6, 4}, Case{4, 10, 8}, Case{48, 66, 64},
                         Case{49, 71, 68}, Case{4096, 5551, 5464}}) {
        std::vector<unsigned char> in(c.n, 0xA5);
        std::int32_t size = 0;
        EXPECT_EQ(agent::EncodeBase64(nullptr, &size, in.data(), c.n), rc::RC_BASE64_NEED_BUFFER);
        EXPECT_EQ(size, c.needed) << c.n;
        std::vector<char> out(size);
        EXPECT_EQ(agent::EncodeBase64(out.data(), &size, in.data(), c.n), rc::RC_OK);
        EXPECT_EQ(size, c.written) << c.n;
        // A NUL is placed right after the text and is not part of the written count.
        EXPECT_EQ(out[size], '\0');
    }
}

// With zero input bytes the call succeeds without touching the buffer or the size.
TEST(EncodeBase64, ZeroBytesTouchNothing) {
    char out[4] = {'x', 'x', 'x', 'x'};
    std::int32_t size = 4;
    const unsigned char in[1] = {0};
    EXPECT_EQ(agent::EncodeBase64(out, &size, in, 0), rc::RC_OK);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(out[0], 'x');
}

TEST(EncodeBase64, Groups) {
    EXPECT_EQ(Encode("abc"), "YWJj");
    EXPECT_EQ(Encode("a"), "YQ==");
    EXPECT_EQ(Encode("ab"), "YWI=");
    EXPECT_EQ(Encode(std::string("\xff\xfe\x00\x80", 4)), "//4AgA==");
}

// Three bytes need 4 + 1 + 1 = 6, so a stated 5 is refused and replaced by 6.
TEST(EncodeBase64, TooSmallBufferAnswers501AndWritesNothing) {
    const unsigned char in[] = {'a', 'b', 'c'};
    char out[5] = {'x', 'x', 'x', 'x', 'x'};
    std::int32_t size = 5;  // the text fits, the stated size does not
    EXPECT_EQ(agent::EncodeBase64(out, &size, in, 3), rc::RC_BASE64_NEED_BUFFER);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::string(out, 5), "xxxxx");
}

TEST(EncodeBase64, NeededSizeBeyondIntMaxIsRefusedWithoutOverflow) {
    // 1.7e9 bytes need more than INT_MAX characters. Nothing is read.
    const unsigned char in[1] = {0};
    std::int32_t size = 77;
    EXPECT_EQ(agent::EncodeBase64(nullptr, &size, in, 1700000000), rc::RC_BASE64_NEED_BUFFER);
    EXPECT_EQ(size, 77);
    // The largest input that still fits is answered with its exact size.
    EXPECT_EQ(agent::EncodeBase64(nullptr, &size, in, 1576000000), rc::RC_BASE64_NEED_BUFFER);
    // For 1576000000 bytes, 4 * 525333334 + 32833334 + 1 = 2134166671, just under 2147483647. The
    // groups alone for 1.7e9 bytes already come to 2266666668.
    EXPECT_EQ(size, 4 * 525333334 + 32833334 + 1);
}

TEST(EncodeBase64, BadArguments) {
    std::int32_t size = 0;
    const unsigned char in[1] = {0};
    // A null size pointer, a negative length and a null input are each refused.
    EXPECT_EQ(agent::EncodeBase64(nullptr, nullptr, in, 1), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(agent::EncodeBase64(nullptr, &size, in, -1), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(agent::EncodeBase64(nullptr, &size, nullptr, 1), rc::RC_INVALID_ARGUMENT);
}

TEST(DecodeBase64, Table) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t code;
        std::int32_t queried;
        std::string bytes;
    };
    // CR LF pairs and lone LFs are skipped. A lone CR, a space, a NUL, a byte above 0x7F, '-', a
    // third pad or a letter after a pad fails in the query call, so Decode never reaches the fill.
    // Six significant characters query 5 and five query 4, yet only complete groups give bytes.
    const Case cases[] = {
        {"plain", "YWJj", 0, 3, "abc"},
        {"two pads ask 3, give 1", "YQ==", 0, 3, "a"},
        {"one pad", "YWI=", 0, 3, "ab"},
        {"CR LF skipped", "YW\r\nJj", 0, 3, "abc"},
        {"lone LF skipped", "Y\nWJ\nj\n", 0, 3, "abc"},
        {"CR LF at the end", "YWJj\r\n", 0, 3, "abc"},
        {"six significant: the last two dropped", "YWJjYW", 0, 5, "abc"},
        {"pad after a full group is dropped with its group", "YWJj=", 0, 4, "abc"},
        {"high bits", "//4AgA==", 0, 6, std::string("\xff\xfe\x00\x80", 4)},
        {"lone CR", "YW\rJj", 502, 0, ""},
        {"CR at the very end", "YWJj\r", 502, 0, ""},
        {"space", "YW Jj", 502, 0, ""},
        {"high byte", "YW\xc3\xa9", 502, 0, ""},
        {"third pad", "YQ===", 502, 0, ""},
        {"letter after pad", "YQ=a", 502, 0, ""},
        {"letter after two pads", "YQ==YQ==", 502, 0, ""},
        {"NUL", std::string("YW\0j", 4), 502, 0, ""},
        {"minus is not in the alphabet", "YW-j", 502, 0, ""},
    };
    for (const Case& c : cases) {
        const DecodeResult r = Decode(c.text);
        EXPECT_EQ(r.code, c.code) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(r.queried, c.queried) << c.name;
            EXPECT_EQ(r.bytes, c.bytes) << c.name;
        }
    }
}

// An input of only line breaks, an empty one and a negative length each answer RC_OK and leave
// size untouched, even with a null buffer.
TEST(DecodeBase64, NothingSignificantLeavesTheSize) {
    for (const std::string text : {std::string("\r\n\n\r\n"), std::string()}) {
        std::int32_t size = 123;
        unsigned char out[4];
        EXPECT_EQ(agent::DecodeBase64(out, &size, text.data(), static_cast<std::int32_t>(text.size())),
                  rc::RC_OK);
        EXPECT_EQ(size, 123);
    }
    std::int32_t size = 9;
    EXPECT_EQ(agent::DecodeBase64(nullptr, &size, "YWJj", -4), rc::RC_OK);
    EXPECT_EQ(size, 9);
}

// Four characters need 3 bytes, so a stated 2 is refused and corrected to 3.
TEST(DecodeBase64, TooSmallAnswers501AndWritesNothing) {
    unsigned char out[3] = {'x', 'x', 'x'};
    std::int32_t size = 2;
    EXPECT_EQ(agent::DecodeBase64(out, &size, "YWJj", 4), rc::RC_BASE64_NEED_BUFFER);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "xxx");
}

// The space comes after a valid first group, yet the first output byte stays 'x': the whole text
// is checked before anything is written.
TEST(DecodeBase64, BadInputWritesNothingEvenWithARoomyBuffer) {
    unsigned char out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    std::int32_t size = 8;
    EXPECT_EQ(agent::DecodeBase64(out, &size, "YWJjY W=", 8), rc::RC_BASE64_BAD_INPUT);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(out[0], 'x');
}

TEST(Base64, RoundTripOfEveryLengthAndTheWholeByteRange) {
    std::string bytes;
    // Multiplying by the odd number 7 modulo 256 makes the first 256 values take every byte value
    // once.
    for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>((i * 7) & 0xFF));
    for (std::size_t n = 1; n <= bytes.size(); ++n) {
        const std::string part = bytes.substr(0, n);
        const std::string text = Encode(part);
        ASSERT_EQ(text.size(), 4 * ((n + 2) / 3));
        const DecodeResult r = Decode(text);
        ASSERT_EQ(r.code, 0) << n;
        ASSERT_EQ(r.bytes, part) << n;
    }
}

TEST(Base64, LineBrokenTextDecodesLikeTheUnbrokenOne) {
    std::string bytes(1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 5);
    const std::string text = Encode(bytes);
    std::string broken;
    for (std::size_t i = 0; i < text.size(); ++i) {
        broken.push_back(text[i]);
        // A break follows every 76th character, CR LF and LF in turn: after i = 75 comes CR LF,
        // after i = 151 comes LF.
        if (i % 76 == 75) broken += (i % 152 == 75) ? "\r\n" : "\n";
    }
    EXPECT_EQ(Decode(broken).bytes, bytes);
}

}  // namespace

/*
 * FormUrlEncode writes letters, digits, '-', '.' and '_' as they are, and a space as '+'. Every
 * other byte becomes '%' with two lower-case hex digits. A NUL follows the output, and the
 * returned length leaves that NUL out.
 */
#include "component/agent/FormUrlEncode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& bytes, std::int32_t length) {
    // Three characters per input byte is the worst case, plus one for the NUL. The '?' fill shows
    // whether the NUL was really written.
    std::vector<char> out(3 * bytes.size() + 1, '?');
    const std::int32_t n =
        agent::FormUrlEncode(out.data(), reinterpret_cast<const unsigned char*>(bytes.c_str()), length);
    EXPECT_EQ(out[n], '\0');
    return std::string(out.data(), n);
}

std::string Encode(const std::string& bytes) {
    return Encode(bytes, static_cast<std::int32_t>(bytes.size()));
}

TEST(FormUrlEncode, Table) {
    // Even '~' is escaped.
    EXPECT_EQ(Encode("a b&c=d/e~"), "a+b%26c%3dd%2fe%7e");
    EXPECT_EQ(Encode("\xe9"), "%e9");
    EXPECT_EQ(Encode("\n"), "%0a");
    EXPECT_EQ(Encode("AZaz09-._"), "AZaz09-._");
    EXPECT_EQ(Encode("YW+j/Q=="), "YW%2bj%2fQ%3d%3d");
    EXPECT_EQ(Encode(""), "");
}

TEST(FormUrlEncode, EveryByteValue) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string got = Encode(all);
    std::string want;
    const char* hex = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                           b == '-' || b == '.' || b == '_';
        if (plain) {
            want.push_back(static_cast<char>(b));
        } else if (b == ' ') {
            want.push_back('+');
        } else {
            want += {'%', hex[b >> 4], hex[b & 15]};
        }
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.substr(0, 3), "%00");  // the NUL at the start is encoded, not an end
}

// A length of -1 treats the input as NUL-terminated, while an explicit length encodes the NUL as
// %00.
TEST(FormUrlEncode, LengthMinusOneStopsAtTheFirstNul) {
    const std::string withNul("ab\0cd", 5);
    EXPECT_EQ(Encode(withNul, -1), "ab");
    EXPECT_EQ(Encode(withNul), "ab%00cd");
}

}  // namespace

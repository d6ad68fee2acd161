// The hosts' readers of page values, fed texts that end right before a page
// that may not be read: every text of the table and every prefix of it. A
// read one unit past the end faults, natively and under Wine.

#include <gtest/gtest.h>

#include <string>

#include "adapters/common/BinaryValue.h"
#include "adapters/common/WideText.h"
#include "tests/support/GuardedBuffer.h"

namespace {

using testsupport::GuardedBuffer;

TEST(PageEndInput, BinaryValues) {
    const std::string marker(BinaryValueMarker);
    const std::string texts[] = {
        marker + "QUJD",
        marker + "QQ==",
        "QUI=\r\nQUJD\n",
        "QUJDRA",
        "QU=D",
        "QUJD=",
        marker.substr(0, 20),
    };
    for (const std::string& text : texts) {
        for (std::size_t n = 0; n <= text.size(); ++n) {
            const GuardedBuffer input(text.data(), n);
            const bool marked = isBinaryValue(input.chars(), n);
            EXPECT_EQ(marked, isBinaryValue(text.c_str(), n));
            const std::size_t skip = marked ? BinaryValueMarkerLength : 0;
            std::string bytes, same;
            EXPECT_EQ(base64Decode(input.chars() + skip, n - skip, bytes),
                      base64Decode(text.c_str() + skip, n - skip, same));
            EXPECT_EQ(bytes, same);
        }
    }
    std::string bytes;
    const GuardedBuffer whole(texts[0]);
    ASSERT_TRUE(base64Decode(whole.chars() + BinaryValueMarkerLength, 4, bytes));
    EXPECT_EQ(bytes, "ABC");
}

TEST(PageEndInput, Utf8Texts) {
    // Sequences cut short at the end: two-, three- and four-byte forms, a
    // lead byte alone, an overlong form.
    const std::string texts[] = {"a\xD0\x9F", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "x\xF4", "\xC0\xAF"};
    for (const std::string& text : texts) {
        for (std::size_t n = 0; n <= text.size(); ++n) {
            const GuardedBuffer input(text.data(), n);
            WideString wide, same;
            utf8ToWide(input.chars(), static_cast<std::ptrdiff_t>(n), wide);
            utf8ToWide(text.c_str(), static_cast<std::ptrdiff_t>(n), same);
            EXPECT_EQ(wide, same);
        }
    }
    WideString euro;
    const GuardedBuffer cut(texts[1].data(), 2);
    utf8ToWide(cut.chars(), 2, euro);
    EXPECT_EQ(euro, WideString(1, 0xFFFD));
}

TEST(PageEndInput, Utf16Texts) {
    // A high surrogate as the last unit must not look for its low half.
    const WideString texts[] = {
        {u'a', 0xD83D, 0xDE00},
        {0xD83D},
        {u'b', 0xDC00, 0xD800},
        {0x20AC, 0x041F},
    };
    for (const WideString& text : texts) {
        for (std::size_t n = 0; n <= text.size(); ++n) {
            const GuardedBuffer input(text.data(), n * sizeof(WCHAR_T));
            std::string utf8, same;
            wideToUtf8(input.as<WCHAR_T>(), static_cast<std::ptrdiff_t>(n), utf8);
            wideToUtf8(text.c_str(), static_cast<std::ptrdiff_t>(n), same);
            EXPECT_EQ(utf8, same);
        }
    }
    std::string lone;
    const GuardedBuffer high(texts[1].data(), sizeof(WCHAR_T));
    wideToUtf8(high.as<WCHAR_T>(), 1, lone);
    EXPECT_EQ(lone, "\xEF\xBF\xBD");
}

}  // namespace

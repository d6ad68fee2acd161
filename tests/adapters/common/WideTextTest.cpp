/*
 * Checks the UTF-8 and UTF-16 conversions against fixed tables. Well-formed texts must convert
 * exactly in both directions, and each malformed part of UTF-8 must become one U+FFFD. The
 * appending overload must add to its output or replace it, depending on its flag, even when the
 * length is zero.
 */
#include "adapters/common/WideText.h"

#include <gtest/gtest.h>

namespace {

// Builds a WideString from plain numbers so that surrogates and other code units can be written in
// hex. Each value is narrowed to WCHAR_T.
WideString w(std::initializer_list<unsigned> units) {
    WideString s;
    for (unsigned u : units) s.push_back(static_cast<WCHAR_T>(u));
    return s;
}

TEST(WideText, ConvertsBothWays) {
    struct Case {
        std::string utf8;
        WideString wide;
    };
    const Case cases[] = {
        {"", w({})},
        {"abc", w({'a', 'b', 'c'})},
        {"\xd0\x9f\xd0\xb8\xd0\xbd", w({0x41F, 0x438, 0x43D})},  // Пин
        {"\xe2\x82\xac", w({0x20AC})},
        {"\xf0\x9f\x98\x80", w({0xD83D, 0xDE00})},  // above U+FFFF: a surrogate pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.wide, utf8ToWide(c.utf8)) << c.utf8;
        EXPECT_EQ(c.utf8, wideToUtf8(c.wide)) << c.utf8;
    }
}

TEST(WideText, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        WideString wide;
    };
    const Case cases[] = {
        {"a\x80" "b", w({'a', 0xFFFD, 'b'})},            // stray continuation byte
        {"\xc0\xaf", w({0xFFFD, 0xFFFD})},               // overlong lead is refused
        {"\xe2\x82", w({0xFFFD})},                       // cut short at the end
        {"\xed\xa0\x80", w({0xFFFD})},                   // an encoded surrogate
        {"\xf4\x90\x80\x80", w({0xFFFD})},               // beyond U+10FFFF
    };
    // Only this direction is checked here, because the replacement characters make the round trip
    // lossy.
    for (const Case& c : cases) EXPECT_EQ(c.wide, utf8ToWide(c.utf8));
    // A lone surrogate has no UTF-8 form.
    EXPECT_EQ("\xef\xbf\xbd" "x", wideToUtf8(w({0xD800, 'x'})));
}

TEST(WideText, AppendFlagAndEmptyLength) {
    WideString out = w({'x'});
    utf8ToWide("ab", 2, out, true);
    EXPECT_EQ(w({'x', 'a', 'b'}), out);
    utf8ToWide("ab", 0, out, true);
    EXPECT_EQ(w({'x', 'a', 'b'}), out);
    // Without the append flag the output is cleared even for a zero length, so the earlier "xab"
    // is gone.
    utf8ToWide("ab", 0, out);
    EXPECT_TRUE(out.empty());
    // A null pointer converts to an empty string instead of failing.
    EXPECT_EQ("", wideToUtf8(static_cast<const WCHAR_T*>(nullptr)));
}

}  // namespace

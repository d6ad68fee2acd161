// The host's JSON reader and its reading of the component's values, with
// the bytes ending right before a page that may not be read: a read one
// byte past the end faults, natively and under Wine.

#include <gtest/gtest.h>

#include <string>

#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/JsonValues.h"
#include "tests/support/GuardedBuffer.h"

namespace {

using testsupport::GuardedBuffer;

TEST(PageEndInput, JsonTexts) {
    // Every prefix of each: strings cut inside escapes, numbers cut inside
    // exponents, words, comments, nesting.
    const std::string texts[] = {
        R"({"type":2,"cls_id":1,"method":"m","params":["\u0410\ud83d\ude00",-1.5e+3,true,null],"query_id":7})",
        R"([1e, "\u12", "\\", tru, fals, nul])",
        "/* c */ {\"a\": // line\n[{}]}",
        "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]",
        "\"\xD0\x9F\xE2\x82",
        "-0.0000001E-99",
    };
    for (const std::string& text : texts) {
        for (std::size_t n = 0; n <= text.size(); ++n) {
            const GuardedBuffer input(text.data(), n);
            Json::Value value, same;
            const bool parsed = parseJson(input.chars(), n, value);
            EXPECT_EQ(parsed, parseJson(text.substr(0, n), same)) << text.substr(0, n);
            if (parsed) {
                EXPECT_EQ(value, same);
            }
        }
    }
    Json::Value message;
    const GuardedBuffer whole(texts[0]);
    ASSERT_TRUE(parseJson(whole.chars(), whole.size(), message));
    EXPECT_EQ(message["query_id"].asInt(), 7);
}

TEST(PageEndInput, ComponentTexts) {
    // The component's outputs are read by their lengths: narrow text and
    // blob bytes, wide units, none of them followed by a NUL.
    const std::string narrow = "\xCF\xF0\xE8\xE2\xE5\xF2 abc";
    const WCHAR_T wide[] = {0x041F, u'x', 0xD83D};
    for (std::size_t n = 0; n <= narrow.size(); ++n) {
        const GuardedBuffer bytes(narrow.data(), n);
        for (const TYPEVAR type : {VTYPE_PSTR, VTYPE_BLOB}) {
            tVariant value{};
            value.vt = type;
            value.pstrVal = const_cast<char*>(bytes.chars());
            value.strLen = static_cast<std::uint32_t>(n);
            Json::Value json;
            EXPECT_TRUE(tVariantToJson(value, json));
        }
    }
    for (std::size_t n = 0; n <= 3; ++n) {
        const GuardedBuffer units(wide, n * sizeof(WCHAR_T));
        tVariant value{};
        value.vt = VTYPE_PWSTR;
        value.pwstrVal = const_cast<WCHAR_T*>(units.as<WCHAR_T>());
        value.wstrLen = static_cast<std::uint32_t>(n);
        Json::Value json;
        ASSERT_TRUE(tVariantToJson(value, json));
        if (n == 3) {
            EXPECT_EQ(json.asString(), "\xD0\x9F" "x" "\xEF\xBF\xBD");
        }
    }
}

}  // namespace

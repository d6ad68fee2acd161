/*
 * Runs one table of texts through four number readers and compares each reader's outcome as text.
 * A parsed value is written as its decimal digits. A thrown exception is written as its message,
 * so a value and an error fit in one column. The rows cover leading whitespace, trailing junk,
 * signs, the 32-bit limits just inside and just past, and hex digits.
 */
#include "component/agent/NumberText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Turns a reader's result into decimal text, or into the what() text of any std::exception it
// throws.
std::string Outcome(const std::function<long long()>& f) {
    try {
        return std::to_string(f());
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The columns hold the expected outcomes of ParseInt32, ParseUInt32, ParseHexUInt32 and AtoiInt32,
// in that order.
TEST(NumberText, Table) {
    struct Case {
        const char* text;
        const char* asInt;
        const char* asUnsigned;
        const char* asHex;
        const char* atoi;
    };
    // ParseHexUInt32 reads "200" as 0x200 = 512 and "  \t42abc" as 0x42abc = 273084. "0x10" gives
    // 0 in every column because reading stops at the 'x'. AtoiInt32 never fails in this table:
    // "2147483648" clamps to 2147483647, "-2147483649" clamps to -2147483648, and text with no
    // leading digits gives 0.
    const Case cases[] = {
        {"200", "200", "200", "512", "200"},
        {"  \t42abc", "42", "42", "273084", "42"},
        {"-17", "-17", "invalid stoul argument", "invalid stoul argument", "-17"},
        {"+8", "8", "8", "8", "8"},
        {"ff;ext", "invalid stoi argument", "invalid stoul argument", "255", "0"},
        {"", "invalid stoi argument", "invalid stoul argument", "invalid stoul argument", "0"},
        {"2147483647", "2147483647", "2147483647", "stoul argument out of range", "2147483647"},
        {"2147483648", "stoi argument out of range", "2147483648", "stoul argument out of range", "2147483647"},
        {"-2147483648", "-2147483648", "invalid stoul argument", "invalid stoul argument", "-2147483648"},
        {"-2147483649", "stoi argument out of range", "invalid stoul argument", "invalid stoul argument",
         "-2147483648"},
        {"4294967295", "stoi argument out of range", "4294967295", "stoul argument out of range", "2147483647"},
        {"4294967296", "stoi argument out of range", "stoul argument out of range", "stoul argument out of range",
         "2147483647"},
        {"FFFFFFFF", "invalid stoi argument", "invalid stoul argument", "4294967295", "0"},
        {"0x10", "0", "0", "0", "0"},
    };
    // Each reader gets the same text. The text is streamed into each failure message so the
    // failing row is named.
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome([&] { return agent::ParseInt32(c.text); }), c.asInt) << c.text;
        EXPECT_EQ(Outcome([&] { return agent::ParseUInt32(c.text); }), c.asUnsigned) << c.text;
        EXPECT_EQ(Outcome([&] { return agent::ParseHexUInt32(c.text); }), c.asHex) << c.text;
        EXPECT_EQ(Outcome([&] { return agent::AtoiInt32(c.text); }), c.atoi) << c.text;
    }
}

}  // namespace

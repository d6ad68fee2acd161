/*
 * Checks how answer fields written as name="value" are found. The name is matched anywhere in the
 * text, so "xretcode" still finds retcode. A value without an opening quote right after the equals
 * sign is a miss. A found value is cut at the given limit, so a 12-digit ctx_handle keeps 8
 * digits.
 */
#include "component/agent/AnswerFields.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseRetcode, Table) {
    struct Case {
        const char* answer;
        int retcode;
    };
    // A retcode that is found but is not a number reads as 0, and a missing one reads as -1. One
    // beyond int is held at 2147483647.
    const Case cases[] = {
        {"retcode=\"1\"", 1},
        {"a=\"b\"&retcode=\"-3\"", -3},
        {"retcode=\"x\"", 0},
        {"retcode=\"   7\"", 7},
        {"retcode=1", -1},
        {"data=\"1\"", -1},
        {"", -1},
        {"retcode=\"12", 12},
        {"xretcode=\"5\"", 5},
        {"data=\"retcode\"&retcode=\"1\"", -1},  // the first occurrence decides
        {"retcode=\"99999999999\"", 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(agent::ParseRetcode(c.answer), c.retcode) << c.answer;
}

TEST(FindAnswerField, LimitsAndMisses) {
    EXPECT_EQ(agent::FindAnswerField("a=\"1\"&ctx_handle=\"123456789012\"", "ctx_handle", agent::kContextHandleLimit),
              "12345678");
    EXPECT_EQ(agent::FindAnswerField("data=\"\"", "data"), "");
    EXPECT_FALSE(agent::FindAnswerField("data=", "data"));
    EXPECT_FALSE(agent::FindAnswerField("data= \"x\"", "data"));
    EXPECT_FALSE(agent::FindAnswerField("head=\"x\"", "data"));
    // There is no closing quote, so the 300 digits run to the end of the text and are cut to 255
    // characters.
    EXPECT_EQ(agent::FindAnswerField(std::string(300, 'r') + "retcode=\"" + std::string(300, '1'), "retcode",
                                     agent::kRetcodeLimit)->size(),
              255u);
}

}  // namespace

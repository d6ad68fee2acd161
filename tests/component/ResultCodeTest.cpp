/*
 * Checks the mapping from an agent answer code to a method result and to a verification result. 1
 * becomes 0 for both, and 0 becomes 700 and 2. Every other value, down to INT_MIN and up to
 * INT_MAX, passes through unchanged for methods and becomes 2 for verification.
 */
#include "component/ResultCode.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ResultCode, AgentAnswersBecomeMethodResults) {
    struct Case {
        rc::ResultCode agent;
        rc::ResultCode method;
        rc::ResultCode verification;
    } const cases[] = {
        {1, 0, 0},
        {0, 700, 2},
        {5, 5, 2},
        {-3, -3, 2},
        {-1, -1, 2},                // an answer without retcode
        {39321, 39321, 2},          // no HTTP 200, WinSock error 0
        {INT_MIN, INT_MIN, 2},
        {INT_MAX, INT_MAX, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rc::MapAgentResult(c.agent), c.method) << c.agent;
        EXPECT_EQ(rc::MapVerificationResult(c.agent), c.verification) << c.agent;
    }
}

}  // namespace

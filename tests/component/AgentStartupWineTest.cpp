// SilentStart on the real machine under Wine: URL files on mapped drives, a
// fake agent as start.exe, and a clock that waits for the launched agent to
// be ready, then keeps its pauses short.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "component/AgentStartup.h"
#include "component/WindowsAgentStartup.h"
#include "tests/component/StartupDrives.h"

namespace {

using namespace testing_support;

// Real time, paced by the fake agent's readiness; counts the pauses asked for.
class PacedClock : public startup::StartupClock {
public:
    // Pause is delegated to the pacing helper so the number of pauses asked for can be checked.
    void Pause(std::uint32_t ms) override { pacing.Pause(ms); }
    // Real elapsed milliseconds, so deadlines in SilentStart run against the actual clock.
    std::uint64_t NowMilliseconds() override { return ::GetTickCount64(); }
    StartupPacing pacing;
};

// Test folders are cleared before and after each test so that URL files, markers and launch
// records from one test cannot steer another.
class SilentStartOnWine : public ::testing::Test {
protected:
    void SetUp() override { ClearTestFolders(); }
    void TearDown() override { ClearTestFolders(); }

    // Restarting the pacing first makes pause counts per call. Errors come back as -1 with their
    // text kept, as in the unit tests.
    int Start() {
        clock_.pacing.Restart();
        startup::WindowsAgentStartupSystem machine;
        try {
            return startup::SilentStart(machine, clock_, {}, standardEdition_);
        } catch (const std::runtime_error& e) {
            error_ = e.what();
            return -1;
        }
    }

    win::SocketsScope sockets_;
    PacedClock clock_;
    bool standardEdition_ = true;
    std::string error_;
};

// A launch record that begins with this line shows the agent was started with /silent.
const char kLaunchedSilently[] = "args=/silent\n";

// With an agent already answering, nothing is launched and no pause is taken.
TEST_F(SilentStartOnWine, RunningAgentStartsNothing) {
    RunningAgent agent;
    ASSERT_TRUE(agent.ok());
    PutUrlFile("D:/");
    PutFakeAgent("D:/");
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(clock_.pacing.pauses(), 0);
    EXPECT_EQ(LaunchRecord("D:/"), "");
}

TEST_F(SilentStartOnWine, StartsTheFirstFolderOfTheSearch) {
    const struct {
        std::vector<std::string> withUrlFile;
        std::string started;
        std::string workingFolder;
    } cases[] = {
        {{"E:/", "D:/"}, "D:/", "cwd=D:\\"},
        {{"E:/"}, "E:/", "cwd=E:\\"},
        {{"\\\\tsclient\\C\\"}, "\\\\tsclient\\C\\", "cwd=\\\\tsclient\\C"},
    };
    // A fake agent goes in every test folder, so starting the wrong one would leave a record
    // there. D:/ comes before E:/ in the search, so it wins even when listed second. A drive root
    // shows as "D:\" for the working folder, while a \\tsclient folder shows without a trailing
    // backslash.
    for (const auto& c : cases) {
        ClearTestFolders();
        for (const char* folder : kTestFolders) PutFakeAgent(folder);
        for (const std::string& folder : c.withUrlFile) PutUrlFile(folder);
        error_.clear();
        EXPECT_EQ(Start(), 0) << c.started << " " << error_;
        EXPECT_TRUE(standardEdition_);
        for (const char* folder : kTestFolders) {
            const std::string record = LaunchRecord(folder);
            if (folder == c.started) {
                // rfind at position 0 is a prefix test.
                EXPECT_EQ(record.rfind(kLaunchedSilently, 0), 0u) << record;
                EXPECT_NE(record.find(c.workingFolder), std::string::npos) << record;
            } else {
                EXPECT_EQ(record, "") << folder;
            }
        }
    }
}

TEST_F(SilentStartOnWine, NoUrlFileIsAnErrorAndStartsNothing) {
    PutFakeAgent("D:/");
    EXPECT_EQ(Start(), -1);
    EXPECT_EQ(error_, startup::kNoUrlFileText);
    EXPECT_EQ(LaunchRecord("D:/"), "");
}

// The fake agent makes no event here. Success therefore shows the token edition waits only for
// connections, and the record is awaited because the agent may write it after SilentStart returns.
TEST_F(SilentStartOnWine, TokenMarkerSelectsTheTokenEdition) {
    PutUrlFile("E:/");
    PutTokenMarker("E:/");
    PutFakeAgent("E:/", /*createsEvent=*/false);
    EXPECT_EQ(Start(), 0) << error_;
    EXPECT_FALSE(standardEdition_);
    EXPECT_EQ(WaitForLaunchRecord("E:/").rfind(kLaunchedSilently, 0), 0u);
}

TEST_F(SilentStartOnWine, GivesUpWhenTheAgentDoesNotComeUp) {
    const struct {
        bool token;
        const char* text;
    } cases[] = {
        {false, startup::kStandardNotStartedText},
        {true, startup::kTokenNotStartedText},
    };
    for (const auto& c : cases) {
        ClearTestFolders();
        PutUrlFile("D:/");
        if (c.token) PutTokenMarker("D:/");
        PutFakeAgent("D:/", /*createsEvent=*/false, /*listens=*/false);
        // The token case clears the flag, so it is set again before each case.
        standardEdition_ = true;
        error_.clear();
        EXPECT_EQ(Start(), -1);
        EXPECT_EQ(error_, c.text);
        // The standard edition spends its 60 pauses waiting for the event, and the token edition
        // spends them on refused connections.
        EXPECT_EQ(clock_.pacing.pauses(), 60);  // 60 waits for the event, or 60 refused connections
        EXPECT_NE(WaitForLaunchRecord("D:/"), "");
    }
}

}  // namespace

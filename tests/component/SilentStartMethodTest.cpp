// SilentStart through CallAsFunc: the message texts through the component's
// box seam, the waits through its wait seam.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/Cp1251.h"
#include "component/MemberNames.h"
#include "component/MessageBox.h"
#include "component/ProcessState.h"
#include "component/Wait.h"
#include "tests/component/ComponentFixture.h"
#include "tests/component/StartupDrives.h"

namespace {

using namespace testing_support;

class SilentStartMethod : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTestFolders();
        component::process::standardAgentEdition = true;
        previousBox_ = component::SetMessageBoxHandler([this](const std::string& caption, const std::string& text) {
            EXPECT_EQ(caption, component::Utf8ToCp1251("Компонента Kalvorine"));
            boxes_.push_back(text);
        });
        // Real time passes, paced by the launched fake agent's readiness.
        previousWait_ = component::SetWaitHandler([this](unsigned ms) { pacing_.Pause(ms); });
    }
    void TearDown() override {
        component::SetMessageBoxHandler(previousBox_);
        component::SetWaitHandler(previousWait_);
        component::process::standardAgentEdition = true;
        ClearTestFolders();
        EXPECT_EQ(host_.liveBlocks(), 0u);
    }

    int Call(testhost::ObjectPtr& object) {
        pacing_.Restart();
        tVariant result{};
        EXPECT_TRUE(object->CallAsFunc(component::kMethodSilentStart, &result, nullptr, 0));
        EXPECT_EQ(result.vt, VTYPE_I4);
        return result.lVal;
    }
    int Call() { return Call(object_); }

    win::SocketsScope sockets_;
    testhost::TestHost host_;
    testhost::ObjectPtr object_ = testhost::MakeConnectedObject(host_);
    std::vector<std::string> boxes_;
    StartupPacing pacing_;

private:
    component::MessageBoxHandler previousBox_;
    component::WaitHandler previousWait_;
};

std::vector<std::string> Box(const char* utf8) {
    return {component::Utf8ToCp1251(utf8)};
}

TEST_F(SilentStartMethod, RunningAgentAnswersAtOnce) {
    RunningAgent agent;
    ASSERT_TRUE(agent.ok());
    PutUrlFile("D:/");
    PutFakeAgent("D:/");
    EXPECT_EQ(Call(), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(pacing_.pauses(), 0);
    EXPECT_EQ(LaunchRecord("D:/"), "");
}

TEST_F(SilentStartMethod, NoUrlFileShowsItsMessage) {
    PutFakeAgent("E:/");
    EXPECT_EQ(Call(), -1);
    EXPECT_EQ(boxes_, Box("Не удалось получить доступ к файлу Ovlin."));
    EXPECT_EQ(LaunchRecord("E:/"), "");
}

TEST_F(SilentStartMethod, StartsTheAgentAndWaitsForIt) {
    PutUrlFile("E:/");
    PutFakeAgent("E:/");
    EXPECT_EQ(Call(), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(LaunchRecord("E:/").rfind("args=/silent\n", 0), 0u);
    EXPECT_TRUE(component::process::standardAgentEdition);
}

TEST_F(SilentStartMethod, GivesUpAfterSixtyWaits) {
    int waits = 0;
    component::SetWaitHandler([&waits](unsigned ms) {
        EXPECT_EQ(ms, 1000u);
        ++waits;
    });
    PutUrlFile("D:/");
    PutFakeAgent("D:/", /*createsEvent=*/false, /*listens=*/false);
    EXPECT_EQ(Call(), -1);
    EXPECT_EQ(boxes_, Box("Не удалось запустить Ovlin."));
    EXPECT_EQ(waits, 60);
    // It was launched all the same; the next test must not meet it starting.
    EXPECT_TRUE(WaitForReadyFakeAgent());
}

TEST_F(SilentStartMethod, TokenEditionHoldsForEveryObjectAfterwards) {
    PutUrlFile("D:/");
    PutTokenMarker("D:/");
    PutFakeAgent("D:/", /*createsEvent=*/false);
    EXPECT_EQ(Call(), 0);
    EXPECT_FALSE(component::process::standardAgentEdition);

    // Another object, an agent folder without the marker and an agent that
    // never makes its event: the token edition's wait still serves.
    ClearTestFolders();
    PutUrlFile("E:/");
    PutFakeAgent("E:/", /*createsEvent=*/false);
    testhost::ObjectPtr other = testhost::MakeConnectedObject(host_);
    EXPECT_EQ(Call(other), 0);
    EXPECT_FALSE(component::process::standardAgentEdition);
    EXPECT_TRUE(boxes_.empty());

    // The token edition gives up with its own message.
    ClearTestFolders();
    PutUrlFile("E:/");
    PutFakeAgent("E:/", /*createsEvent=*/false, /*listens=*/false);
    EXPECT_EQ(Call(), -1);
    EXPECT_EQ(boxes_, Box("Не удалось запустить Ovlin Token."));
}

}  // namespace

/*
 * Drives SilentStart and IsAgentListening with a scripted machine and a fake clock. Time moves
 * only through Pause and the cost of each connection attempt, so waits and deadlines can be
 * counted exactly. FakeMachine decides when the agent event exists, how connections answer, which
 * folders hold a URL file and which paths are readable, and it records the folders probed and
 * started. StartupRun turns a runtime_error into -1 and keeps its text. standardEdition is passed
 * in and read back after the call.
 */
#include "component/AgentStartup.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "component/Cp1251.h"

namespace {

using startup::ConnectAttempt;

class FakeClock : public startup::StartupClock {
public:
    // Advances the fake time by the full pause, so elapsed time equals the sum of pauses plus
    // connection costs.
    void Pause(std::uint32_t ms) override {
        now += ms;
        ++pauses;
    }
    std::uint64_t NowMilliseconds() override { return now; }
    std::uint64_t now = 1000000;
    int pauses = 0;
};

class FakeMachine : public startup::AgentStartupSystem {
public:
    explicit FakeMachine(FakeClock& clock) : clock_(clock) {}

    bool StartSockets() override { return socketsStart; }
    // With eventAfterOpens n >= 0, the first n opens fail and every later one succeeds. For
    // example, 3 makes opens 1 to 3 fail and open 4 succeed.
    bool OpenAgentEvent() override {
        ++eventOpens;
        return eventAfterOpens >= 0 && eventOpens > eventAfterOpens;
    }
    // Every attempt counts, including kNoSocket ones, and each advances the clock by
    // connectCostMs. The first noSocketFor attempts give kNoSocket, and any attempt numbered above
    // listeningAfterConnects connects.
    ConnectAttempt ConnectToAgent() override {
        ++connects;
        clock_.now += connectCostMs;
        if (noSocketFor > 0) {
            --noSocketFor;
            return ConnectAttempt::kNoSocket;
        }
        if (listeningAfterConnects >= 0 && connects > listeningAfterConnects) return ConnectAttempt::kConnected;
        return ConnectAttempt::kRefused;
    }
    bool OpenUrlFile(const std::string& folder) override {
        probed.push_back(folder);
        return urlFiles.count(folder) != 0;
    }
    bool FileReadable(const std::string& path) override { return readable.count(path) != 0; }
    void StartAgentProgram(const std::string& folder) override { started.push_back(folder); }

    bool socketsStart = true;
    int eventAfterOpens = -1;          // the event exists from this many opens on; -1 never
    int listeningAfterConnects = -1;   // connections succeed after this many; -1 never
    int noSocketFor = 0;
    std::uint64_t connectCostMs = 0;
    std::set<std::string> urlFiles;
    std::set<std::string> readable;
    int eventOpens = 0;
    int connects = 0;
    std::vector<std::string> probed;
    std::vector<std::string> started;

private:
    FakeClock& clock_;
};

// One fresh machine and clock per run, so the counters start from zero.
struct StartupRun {
    FakeClock clock;
    FakeMachine machine{clock};
    startup::StartupLimits limits;
    bool standardEdition = true;
    std::string error;

    int Go() {
        try {
            return startup::SilentStart(machine, clock, limits, standardEdition);
        } catch (const std::runtime_error& e) {
            error = e.what();
            return -1;
        }
    }
};

// Every folder in search order, built here from the letters on their own.
std::vector<std::string> AllFolders() {
    // 25 letters give 50 folders. For each letter the drive form comes first, then the \\tsclient
    // form. A is never listed and C comes last.
    std::vector<std::string> folders;
    for (char c : std::string("DEFGHQWRTYUIOPSJKLZXVBNMC")) {
        folders.push_back(std::string(1, c) + ":/");
        folders.push_back(std::string("\\\\tsclient\\") + c + "\\");
    }
    return folders;
}

// When the event opens and the first connection succeeds, nothing is probed, started or paused.
TEST(SilentStart, RunningAgentAnswersAfterOneConnection) {
    StartupRun r;
    r.machine.eventAfterOpens = 0;
    r.machine.listeningAfterConnects = 0;
    r.machine.urlFiles = {"D:/"};
    EXPECT_EQ(r.Go(), 0);
    EXPECT_EQ(r.machine.connects, 1);
    EXPECT_TRUE(r.machine.probed.empty());
    EXPECT_TRUE(r.machine.started.empty());
    EXPECT_EQ(r.clock.pauses, 0);
}

TEST(SilentStart, FirstFolderInSearchOrderWins) {
    const struct {
        std::set<std::string> files;
        std::string folder;
        std::size_t probes;
    } cases[] = {
        {{"D:/", "E:/"}, "D:/", 1},
        {{"E:/", "\\\\tsclient\\D\\"}, "\\\\tsclient\\D\\", 2},
        {{"C:/", "M:/"}, "M:/", 47},
        {{"\\\\tsclient\\C\\"}, "\\\\tsclient\\C\\", 50},
        {{"A:/", "\\\\tsclient\\A\\", "\\\\tsclient\\B\\"}, "\\\\tsclient\\B\\", 44},
    };
    // The probe count is the chosen folder's position plus one. For example, M is letter 23 of the
    // search string, so M:/ is entry 46 and takes 47 probes, and C:/ in the files is never
    // reached. eventAfterOpens=1 makes the first check fail, so the agent is started.
    const std::vector<std::string> all = AllFolders();
    for (const auto& c : cases) {
        StartupRun r;
        r.machine.urlFiles = c.files;
        r.machine.eventAfterOpens = 1;
        r.machine.listeningAfterConnects = 0;
        EXPECT_EQ(r.Go(), 0) << c.folder;
        EXPECT_EQ(r.machine.started, std::vector<std::string>{c.folder});
        EXPECT_EQ(r.machine.probed, std::vector<std::string>(all.begin(), all.begin() + c.probes)) << c.folder;
    }
}

// A:/ is not in the search, so all 50 folders are probed and nothing starts.
TEST(SilentStart, NoUrlFileStartsNothing) {
    StartupRun r;
    r.machine.urlFiles = {"A:/"};
    EXPECT_EQ(r.Go(), -1);
    EXPECT_EQ(r.error, startup::kNoUrlFileText);
    EXPECT_EQ(r.machine.probed, AllFolders());
    EXPECT_TRUE(r.machine.started.empty());
}

// Socket start failing ends the call before the event is opened.
TEST(SilentStart, SocketsThatDoNotStartEndTheCall) {
    StartupRun r;
    r.machine.socketsStart = false;
    r.machine.urlFiles = {"D:/"};
    EXPECT_EQ(r.Go(), -1);
    EXPECT_EQ(r.error, "Error initialize windows communication system");
    EXPECT_EQ(r.machine.eventOpens, 0);
    EXPECT_TRUE(r.machine.started.empty());
}

// Opens: 1 is the initial check and fails, 2 and 3 fail, 4 succeeds. That gives 3 pauses while
// waiting for the event, then 2 refused connections each followed by a pause, and the third
// connection succeeds.
TEST(SilentStart, StandardEditionWaitsForTheEventThenTheConnection) {
    StartupRun r;
    r.machine.urlFiles = {"F:/"};
    r.machine.eventAfterOpens = 3;  // absent at first, present on the third open after start
    r.machine.listeningAfterConnects = 2;
    EXPECT_EQ(r.Go(), 0);
    EXPECT_EQ(r.machine.started, std::vector<std::string>{"F:/"});
    EXPECT_EQ(r.machine.eventOpens, 4);
    EXPECT_EQ(r.machine.connects, 3);
    EXPECT_EQ(r.clock.pauses, 3 + 2);  // a pause follows even the successful opening
    EXPECT_TRUE(r.standardEdition);
}

// The failed initial open skips the connection. After the start there are 60 waits for the event,
// each followed by a pause, and then the call gives up without connecting.
TEST(SilentStart, StandardEditionGivesUpWithoutTheEvent) {
    StartupRun r;
    r.machine.urlFiles = {"D:/"};
    r.machine.listeningAfterConnects = 0;
    EXPECT_EQ(r.Go(), -1);
    EXPECT_EQ(r.error, startup::kStandardNotStartedText);
    EXPECT_EQ(r.machine.eventOpens, 1 + 60);
    EXPECT_EQ(r.clock.pauses, 60);
    EXPECT_EQ(r.machine.connects, 0);
}

// The event opens on the second try, but every connection is refused, so the 60-attempt limit ends
// the wait.
TEST(SilentStart, StandardEditionGivesUpWhenTheAgentNeverListens) {
    StartupRun r;
    r.machine.urlFiles = {"D:/"};
    r.machine.eventAfterOpens = 1;
    EXPECT_EQ(r.Go(), -1);
    EXPECT_EQ(r.error, startup::kStandardNotStartedText);
    EXPECT_EQ(r.machine.connects, 60);
}

// The initial open succeeds, so the first probe makes 60 refused attempts. The agent is then
// started without opening the event again. Attempt 61 is refused and attempt 62 connects.
TEST(SilentStart, EventWithoutAListenerStartsTheAgentAgain) {
    StartupRun r;
    r.machine.urlFiles = {"D:/"};
    r.machine.eventAfterOpens = 0;
    r.machine.listeningAfterConnects = 61;  // refused through the first probe, then up
    EXPECT_EQ(r.Go(), 0);
    EXPECT_EQ(r.machine.started, std::vector<std::string>{"D:/"});
    EXPECT_EQ(r.machine.eventOpens, 1);  // the handle kept counts as there
    EXPECT_EQ(r.machine.connects, 62);
}

// A readable tkengine.dll in the chosen folder clears standardEdition. The event is then opened
// only by the initial check, and the wait is only for connections: 4 refusals, then success on the
// fifth.
TEST(SilentStart, TokenMarkerSwitchesToTheTokenEditionForGood) {
    StartupRun r;
    r.machine.urlFiles = {"E:/"};
    r.machine.readable = {"E:/tkengine.dll"};
    r.machine.listeningAfterConnects = 4;
    EXPECT_EQ(r.Go(), 0);
    EXPECT_FALSE(r.standardEdition);
    EXPECT_EQ(r.machine.eventOpens, 1);  // the token edition does not wait for the event
    EXPECT_EQ(r.machine.connects, 5);

    // A later call without the marker keeps the token edition.
    StartupRun later;
    // Feeding the cleared flag into a new call shows it stays cleared when no marker is found.
    later.standardEdition = r.standardEdition;
    later.machine.urlFiles = {"D:/"};
    later.machine.listeningAfterConnects = 0;
    EXPECT_EQ(later.Go(), 0);
    EXPECT_FALSE(later.standardEdition);
    EXPECT_EQ(later.machine.eventOpens, 1);
}

// Token edition waits are bounded by one deadline of about 60 s. Attempts cost connectCostMs plus
// a 1000 ms pause, so 5000 ms per attempt allows at most 11 attempts, and a single 120000 ms
// attempt already passes the deadline. The elapsed bound allows one final attempt and pause.
TEST(SilentStart, TokenEditionHasOneOverallDeadline) {
    const struct {
        std::uint64_t connectCostMs;
        int maxConnects;
    } cases[] = {
        {0, 60},       // 60 refusals a second apart
        {5000, 11},    // slow refusals: the deadline, not the count, ends the wait
        {120000, 1},
    };
    for (const auto& c : cases) {
        StartupRun r;
        r.machine.urlFiles = {"D:/"};
        r.machine.readable = {"D:/tkengine.dll"};
        r.machine.connectCostMs = c.connectCostMs;
        const std::uint64_t start = r.clock.now;
        EXPECT_EQ(r.Go(), -1);
        EXPECT_EQ(r.error, startup::kTokenNotStartedText);
        EXPECT_LE(r.machine.connects, c.maxConnects) << c.connectCostMs;
        EXPECT_GE(r.machine.connects, 1);
        EXPECT_LE(r.clock.now - start, 60000 + 1000 + c.connectCostMs) << c.connectCostMs;
    }
}

// kNoSocket results are retried with no pause. Three of them plus one success make 4 attempts.
// Endless socket failures still stop after 60 attempts in all.
TEST(IsAgentListening, SocketFailuresRetryAtOnce) {
    FakeClock clock;
    FakeMachine machine(clock);
    machine.noSocketFor = 3;
    machine.listeningAfterConnects = 0;
    EXPECT_TRUE(startup::IsAgentListening(machine, clock, {}));
    EXPECT_EQ(machine.connects, 4);
    EXPECT_EQ(clock.pauses, 0);

    FakeMachine never(clock);
    never.noSocketFor = 1000;
    EXPECT_FALSE(startup::IsAgentListening(never, clock, {}));
    EXPECT_EQ(never.connects, 60);
    EXPECT_EQ(clock.pauses, 0);
}

// Each refusal is followed by a 1000 ms pause, so 60 refusals take exactly 60000 ms of fake time.
TEST(IsAgentListening, RefusalsPauseASecondEach) {
    FakeClock clock;
    FakeMachine machine(clock);
    const std::uint64_t start = clock.now;
    EXPECT_FALSE(startup::IsAgentListening(machine, clock, {}));
    EXPECT_EQ(machine.connects, 60);
    EXPECT_EQ(clock.now - start, 60000u);
}

}  // namespace

namespace {

// The texts are compared as the Windows-1251 bytes of the Russian messages.
TEST(SilentStartTexts, AreWindows1251) {
    EXPECT_EQ(startup::kNoUrlFileText, component::Utf8ToCp1251("Не удалось получить доступ к файлу Ovlin."));
    EXPECT_EQ(startup::kStandardNotStartedText, component::Utf8ToCp1251("Не удалось запустить Ovlin."));
    EXPECT_EQ(startup::kTokenNotStartedText, component::Utf8ToCp1251("Не удалось запустить Ovlin Token."));
}

}  // namespace

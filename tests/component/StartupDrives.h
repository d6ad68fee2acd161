#pragma once

// Test folders on the drives that with-test-drives.sh maps (D:, E: and the
// remote-desktop share \\tsclient\C), and the fake agent that a test puts
// into them as their "start.exe".

#include <winsock2.h>
#include <windows.h>

#include <string>

#include "component/WinOwners.h"

namespace testing_support {

constexpr const char* kTestFolders[] = {"D:/", "E:/", "\\\\tsclient\\C\\"};

// Files of `folder` (in the start-up search's spelling).
void PutUrlFile(const std::string& folder);
void PutTokenMarker(const std::string& folder);
// The fake agent as the folder's start.exe, with its start.cfg.
void PutFakeAgent(const std::string& folder, bool createsEvent = true, bool listens = true);
// What the fake agent recorded of its start there ("" when it did not run).
std::string LaunchRecord(const std::string& folder);

// The record once the fake agent has written it (waits up to 30 s).
std::string WaitForLaunchRecord(const std::string& folder);

// Whether a fake agent is ready, its port and event in place as its
// start.cfg says; waits for one up to 60 s of real time.
bool WaitForReadyFakeAgent();

// The start-up's one-second pauses in a test that launches the fake agent.
// The first pause after the launch waits until the agent is ready (a loaded
// machine can take seconds to start a program under Wine), and every pause
// lasts at most 20 ms: the attempts are never used up by a slow start, and
// a give-up still comes after the full count of pauses.
class StartupPacing {
public:
    void Pause(unsigned milliseconds);
    // Before each start: counts anew and waits for the next launch.
    void Restart();
    int pauses() const { return pauses_; }

private:
    int pauses_ = 0;
    bool awaited_ = false;
};

// Stops every fake agent, waits until it is gone and empties the folders.
void ClearTestFolders();

// An agent that already runs, as this process: its event and its port.
class RunningAgent {
public:
    RunningAgent();
    bool ok() const { return event_ && socket_; }

private:
    win::UniqueHandle event_;
    win::UniqueSocket socket_;
};

}  // namespace testing_support

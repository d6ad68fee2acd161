/*
 * Prepares and clears the start-up test folders. It writes the url file, the token marker and a
 * copy of the fake agent with its start.cfg, reads back what the agent recorded, and polls named
 * mutexes and the loopback port to learn when an agent is ready or gone. StartupPacing ties the
 * first pause after a launch to that readiness wait, and Restart must come before each start so
 * the next launch is awaited again. ClearTestFolders stops any agent, waits for its mutex and port
 * to go away, then deletes the five files. RunningAgent holds the event and a listening socket on
 * that port so this process looks like an agent that already runs.
 */
#include "tests/component/StartupDrives.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace testing_support {

namespace {

// Opens in binary mode so "\r\n" is written unchanged; a folder that cannot be opened is silently
// left without the file.
void WriteFile(const std::string& path, const std::string& content) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
}

// Cuts the module path after its last slash or backslash, giving this executable's folder with a
// trailing separator, where fake-agent-start.exe is looked for.
std::string OwnFolder() {
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path, n);
    return file.substr(0, file.find_last_of("\\/") + 1);
}

// Opening the named mutex succeeds only while some process holds one of that name; the handle is
// closed at once so the check keeps nothing alive.
bool Exists(const char* mutexName) {
    HANDLE h = ::OpenMutexA(SYNCHRONIZE, FALSE, mutexName);
    if (!h) return false;
    ::CloseHandle(h);
    return true;
}

// The port counts as taken when a fresh socket cannot bind it on loopback; if no socket can be
// created at all, it reports the port free.
bool PortTaken() {
    win::UniqueSocket probe(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!probe) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(28016);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    return ::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
}

}  // namespace

void PutUrlFile(const std::string& folder) {
    WriteFile(folder + "Quorvane.url", "[InternetShortcut]\r\nURL=http://127.0.0.1:28016/kalvorlocal/TESTID/\r\n");
}

void PutTokenMarker(const std::string& folder) {
    WriteFile(folder + "tkengine.dll", "");
}

// CopyFileA with FALSE overwrites an earlier start.exe; createsEvent true and listens false give a
// start.cfg of "event=1\nlisten=0\n".
void PutFakeAgent(const std::string& folder, bool createsEvent, bool listens) {
    ::CopyFileA((OwnFolder() + "fake-agent-start.exe").c_str(), (folder + "start.exe").c_str(), FALSE);
    WriteFile(folder + "start.cfg",
              std::string("event=") + (createsEvent ? "1" : "0") + "\nlisten=" + (listens ? "1" : "0") + "\n");
}

std::string LaunchRecord(const std::string& folder) {
    std::string record;
    if (FILE* f = std::fopen((folder + "launched.txt").c_str(), "rb")) {
        char buffer[512];
        // At most 512 bytes are read, so a longer record comes back cut; a missing file gives "".
        record.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    return record;
}

std::string WaitForLaunchRecord(const std::string& folder) {
    // A loaded machine can take seconds to start a program under Wine.
    std::string record = LaunchRecord(folder);
    // 3000 rounds of 10 ms make the 30 s limit; "" after that means the agent never wrote.
    for (int i = 0; i < 3000 && record.empty(); ++i) {
        ::Sleep(10);
        record = LaunchRecord(folder);
    }
    return record;
}

bool WaitForReadyFakeAgent() {
    // The limit is measured in elapsed ticks, not rounds, so slow sleeps cannot stretch it past 60
    // s.
    const ULONGLONG ceiling = ::GetTickCount64() + 60000;
    while (!Exists("PellucoreFakeAgentReady")) {
        if (::GetTickCount64() >= ceiling) return false;
        ::Sleep(10);
    }
    return true;
}

// Every pause is counted, then sleeps at most 20 ms: 1000 becomes 20, 5 stays 5.
void StartupPacing::Pause(unsigned milliseconds) {
    ++pauses_;
    // Only the first pause after construction or Restart waits; a timeout is a non-fatal failure
    // and pacing continues.
    if (!awaited_) {
        awaited_ = true;
        EXPECT_TRUE(WaitForReadyFakeAgent()) << "the launched fake agent did not come up within 60 s";
    }
    ::Sleep(milliseconds < 20 ? milliseconds : 20);
}

void StartupPacing::Restart() {
    pauses_ = 0;
    awaited_ = false;
}

void ClearTestFolders() {
    // Without a stop event no agent is signalled and the alive wait is skipped; otherwise up to 30
    // s is spent until the alive mutex is gone.
    if (HANDLE stop = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, "PellucoreFakeAgentStop")) {
        ::SetEvent(stop);
        for (int i = 0; i < 3000 && Exists("PellucoreFakeAgentAlive"); ++i) ::Sleep(10);
        ::CloseHandle(stop);
    }
    // The next case must not find the previous agent's port still open.
    for (int i = 0; i < 3000 && PortTaken(); ++i) ::Sleep(10);
    // Files that were never created just make DeleteFileA fail, which is ignored.
    for (const char* folder : kTestFolders) {
        for (const char* name : {"Quorvane.url", "tkengine.dll", "start.exe", "start.cfg", "launched.txt"}) {
            ::DeleteFileA((std::string(folder) + name).c_str());
        }
    }
}

RunningAgent::RunningAgent() {
    // A manual-reset, initially unsignalled named event; holding it lets other processes find the
    // name.
    event_.reset(::CreateEventA(nullptr, TRUE, FALSE, "ZentravoxTLSStart.exe-singlestart-event"));
    socket_.reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(28016);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    // Any failure to create, bind or listen leaves socket_ empty so ok() is false; the event is
    // kept either way.
    if (!socket_ || ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_.get(), 16) != 0) {
        socket_.reset();
    }
}

}  // namespace testing_support

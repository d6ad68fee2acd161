// Stands in for the agent's start program in tests. Copied as "start.exe"
// next to a URL file, it records how it was started ("launched.txt" in its
// working folder), then behaves as start.cfg beside it says:
//   event=1   create the agent's named event (default 1)
//   listen=1  accept connections on 127.0.0.1:28016 (default 1)
// It runs until the test sets the event "PellucoreFakeAgentStop", or for 30 s
// at most, and holds the mutex "PellucoreFakeAgentAlive" while it runs and
// the mutex "PellucoreFakeAgentReady" once its port and event are in place.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool Setting(const std::string& config, const char* name, bool fallback) {
    const std::string key = std::string(name) + "=";
    const std::size_t at = config.find(key);
    if (at == std::string::npos) return fallback;
    return config.compare(at + key.size(), 1, "1") == 0;
}

std::string ReadConfig() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, n);
    file = file.substr(0, file.find_last_of("\\/") + 1) + "start.cfg";
    std::string config;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        char buffer[256];
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, f);
        config.assign(buffer, got);
        std::fclose(f);
    }
    return config;
}

void RecordLaunch(int argc, char** argv) {
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    if (FILE* f = std::fopen("launched.txt", "wb")) {
        std::fputs("args=", f);
        for (int i = 1; i < argc; ++i) std::fprintf(f, i > 1 ? " %s" : "%s", argv[i]);
        std::fprintf(f, "\ncwd=%s\n", cwd);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    HANDLE alive = CreateMutexA(nullptr, FALSE, "PellucoreFakeAgentAlive");
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, "PellucoreFakeAgentStop");
    ResetEvent(stop);
    RecordLaunch(argc, argv);
    const std::string config = ReadConfig();

    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = INVALID_SOCKET;
    if (Setting(config, "listen", true)) {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(28016);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0) {
            std::fprintf(stderr, "fake agent: port 28016 is taken\n");
            return 1;
        }
    }
    // The real agent answers once its event is there; listening first
    // keeps the order a client sees the same.
    HANDLE agentEvent = nullptr;
    if (Setting(config, "event", true)) {
        agentEvent = CreateEventA(nullptr, TRUE, FALSE, "ZentravoxTLSStart.exe-singlestart-event");
    }
    HANDLE ready = CreateMutexA(nullptr, FALSE, "PellucoreFakeAgentReady");

    const ULONGLONG end = GetTickCount64() + 30000;
    while (GetTickCount64() < end && WaitForSingleObject(stop, 0) != WAIT_OBJECT_0) {
        if (listener == INVALID_SOCKET) {
            WaitForSingleObject(stop, 50);
            continue;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener, &readable);
        timeval wait{0, 50000};
        if (select(0, &readable, nullptr, nullptr, &wait) == 1) {
            SOCKET peer = accept(listener, nullptr, nullptr);
            if (peer != INVALID_SOCKET) closesocket(peer);
        }
    }
    // Not ready any more before anything else goes: a test that sees the
    // mutex must find the port and the event as start.cfg says.
    CloseHandle(ready);
    if (listener != INVALID_SOCKET) closesocket(listener);
    WSACleanup();
    if (agentEvent) CloseHandle(agentEvent);
    CloseHandle(stop);
    CloseHandle(alive);
    return 0;
}

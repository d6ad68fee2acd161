// A real script host drives the server as a page would: Wine's cscript
// runs page.js against Trebanix64.dll and Pellucore64.dll, with the agent
// emulator answering on 127.0.0.1:28016, and page-ends-sites.js, which ends
// sites from inside the component's own calls.

#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/adapters/comserver/CanaryLibrary.h"
#include "tests/adapters/comserver/MessageLoopLibrary.h"
#include "tests/adapters/comserver/TrebanixRegistration.h"
#include "tests/support/AgentUrlFile.h"
#include "tools/agent-emulator/AgentEmulator.h"

namespace {

constexpr const wchar_t* UrlFile = L"Q:\\Quorvane.url";

// Whatever the pipe holds now, without waiting for more.
void drain(HANDLE pipe, std::string& output) {
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) return;
        output.append(buffer, got);
    }
}

// Runs a command line, answering its standard output; false when it has not
// ended within a minute. The end of the process, not of the pipe, ends the
// wait: a process it starts may hold the pipe open.
bool run(std::wstring commandLine, std::string& output) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }
    const DWORD start = GetTickCount();
    bool ended = false;
    while (!ended && GetTickCount() - start < 60000) {
        drain(readEnd, output);
        ended = WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0;
    }
    drain(readEnd, output);
    if (!ended) TerminateProcess(process.hProcess, 1);
    CloseHandle(readEnd);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

TEST(PageScript, CscriptUsesTheComponentThroughTheServer) {
    ASSERT_EQ(TrebanixRegistration::registerForActivation(), S_OK);
    const std::wstring canary = TestRegistration::besideProgram(CanaryFile);
    TestRegistration::addClass(CanaryProgId, CLSID_Canary, canary);
    ASSERT_TRUE(testsupport::writeEmulatorUrlFile(UrlFile)) << "drive Q: is not mapped";
    emulator::AgentEmulator agent;
    agent.Start();

    std::string output;
    const std::wstring script = TestRegistration::besideProgram(L"page.js");
    ASSERT_TRUE(run(L"cscript.exe //nologo \"" + script + L"\" \"" + canary + L"\"", output))
        << output;
    agent.Stop();
    DeleteFileW(UrlFile);

    const std::vector<std::string> expected = {
        "registerClassName Sign.Kalvorine",
        "name Kalvorine",
        "version 2000",
        "Version string:1.3.2.3 x64",
        "IsEnabled boolean:false",
        "setStatusLine ready",
        "Login number:0",
        "Login with a wrong PIN number:" ,
        "GetCurrentIPnMAC number:0 string string",
        "initialize refused",
        "initialize refused",
        "registerClassName Other.Kalvorine",
        "registerClassName Third.Kalvorine",
        "other Kalvorine",
        "canary []",
        "end",
    };
    const std::vector<std::string> got = lines(output);
    ASSERT_EQ(got.size(), expected.size()) << output;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].back() == ':') {
            // A wrong PIN: the agent's refusal, some code other than 0.
            EXPECT_EQ(got[i].rfind(expected[i], 0), 0u) << got[i];
            EXPECT_NE(got[i], expected[i] + "0") << got[i];
        } else {
            EXPECT_EQ(got[i], expected[i]);
        }
    }
    // The agent saw the login requests.
    bool sawLogin = false;
    for (const std::string& id : agent.RequestIds()) sawLogin = sawLogin || id.find("LOGIN") == 0;
    EXPECT_TRUE(sawLogin);
}

// The page ends a site inside a status-line text and inside the event of
// the component's timer, by done and by letting go of it (last of the
// service too), while that site alone holds the component's library. The
// script host must live on and run the script to its end.
TEST(PageScript, CscriptEndsSitesInsideTheComponentsCalls) {
    ASSERT_EQ(TrebanixRegistration::registerForActivation(), S_OK);
    TestRegistration::addClass(MessageLoopProgId, CLSID_MessageLoop,
                               TestRegistration::besideProgram(MessageLoopFile));

    std::string output;
    const std::wstring script = TestRegistration::besideProgram(L"page-ends-sites.js");
    ASSERT_TRUE(run(L"cscript.exe //nologo \"" + script + L"\"", output)) << output;

    const std::vector<std::string> expected = {
        "registerClassName Sign.Kalvorine",
        "setStatusLine closing ends its site by done",
        "the ended site refuses calls",
        "ShowInStatusLine returned",
        "the ended site refuses calls",
        "setStatusLine leaving ends its site by letting go of it",
        "ShowInStatusLine returned",
        "externalEvent ComponentNative Timer ends its site by done",
        "the ended site refuses calls",
        "the ended site refuses calls",
        "externalEvent ComponentNative Timer ends its site by letting go of everything",
        "end",
    };
    EXPECT_EQ(lines(output), expected) << output;
}

}  // namespace

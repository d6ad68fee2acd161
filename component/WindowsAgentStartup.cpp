/*
 * Carries out with Win32 calls each step SilentStart asks of the machine. These are starting
 * Windows Sockets, opening the agent's named event, trying a TCP connection to the agent port on
 * loopback, opening or probing files, and launching the agent program minimised without
 * activation. The sockets scope, the event and the URL file are members, so they stay held after
 * their step returns. Probe sockets and probe files close at once.
 */
#include "component/WindowsAgentStartup.h"

#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include "component/agent/AgentTransport.h"

namespace startup {

namespace {

win::UniqueFile OpenForReading(const std::string& path) {
    return win::UniqueFile(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool WindowsAgentStartupSystem::StartSockets() {
    // emplace destroys any earlier scope first, so a repeated call runs the earlier cleanup before
    // starting again.
    sockets_.emplace();
    return sockets_->started();
}

bool WindowsAgentStartupSystem::OpenAgentEvent() {
    event_.reset(::OpenEventA(EVENT_MODIFY_STATE, FALSE, kAgentEventName));
    return static_cast<bool>(event_);
}

ConnectAttempt WindowsAgentStartupSystem::ConnectToAgent() {
    win::UniqueSocket s(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    // kNoSocket tells a failed socket apart from a refused connection; either way the socket
    // closes when s leaves scope.
    if (!s) return ConnectAttempt::kNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(agent::kAgentPort);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    return connected ? ConnectAttempt::kConnected : ConnectAttempt::kRefused;
}

bool WindowsAgentStartupSystem::OpenUrlFile(const std::string& folder) {
    // The folder is joined to the name as given, so it must end in a separator for the name to
    // land inside it.
    win::UniqueFile file = OpenForReading(folder + kUrlFileName);
    if (!file) return false;
    urlFile_ = std::move(file);
    return true;
}

bool WindowsAgentStartupSystem::FileReadable(const std::string& path) {
    return static_cast<bool>(OpenForReading(path));
}

void WindowsAgentStartupSystem::StartAgentProgram(const std::string& folder) {
    const std::string program = folder + kStartProgramName;
    ::ShellExecuteA(nullptr, "open", program.c_str(), kStartParameters, folder.c_str(), SW_SHOWMINNOACTIVE);
}

}  // namespace startup

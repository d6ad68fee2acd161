#pragma once

// The machine SilentStart works on, on Windows.

#include <optional>
#include <string>

#include "component/AgentStartup.h"
#include "component/WinOwners.h"

namespace startup {

class WindowsAgentStartupSystem : public AgentStartupSystem {
public:
    bool StartSockets() override;
    bool OpenAgentEvent() override;
    ConnectAttempt ConnectToAgent() override;
    bool OpenUrlFile(const std::string& folder) override;
    bool FileReadable(const std::string& path) override;
    void StartAgentProgram(const std::string& folder) override;

private:
    // Released in reverse: the URL file and the event before the sockets stop.
    std::optional<win::SocketsScope> sockets_;
    win::UniqueHandle event_;
    win::UniqueFile urlFile_;
};

}  // namespace startup

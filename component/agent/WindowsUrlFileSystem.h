#pragma once

#include "component/agent/AgentDiscovery.h"

namespace agent {

// The agent's URL file as Windows sees it: a file search for the exact
// name, and a read in text mode.
class WindowsUrlFileSystem : public UrlFileSystem {
public:
    bool Exists(const std::wstring& path) override;
    std::optional<std::string> ReadText(const std::wstring& path) override;
};

}  // namespace agent

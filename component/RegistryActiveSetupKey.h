#pragma once

// The Active Setup component key of the registry, read for the device print.

#include <winsock2.h>  // before windows.h, which would bring the old sockets header
#include <windows.h>

#include "component/ActiveSetupVersions.h"

namespace device {

constexpr char kActiveSetupKeyPath[] = "SOFTWARE\\Microsoft\\Active Setup\\Installed Components";

class RegistryActiveSetupKey : public ActiveSetupKey {
public:
    explicit RegistryActiveSetupKey(HKEY key) : key_(key) {}  // the caller keeps the key open

    std::uint32_t SubkeyCount() override;
    std::optional<std::string> SubkeyName(std::uint32_t index) override;
    std::optional<std::size_t> ReadVersion(const std::string& subkeyName,
                                           char (&buffer)[kVersionBufferSize]) override;

private:
    HKEY key_;
};

}  // namespace device

#pragma once

// GetCurrentIPnMAC's reading: the local IP address of the route to the
// Internet and the MAC address the system gives for it. Needs Windows
// Sockets started by the caller.

#include <optional>
#include <string>

namespace device {

struct IpMacReading {
    int result = 0;                // 0, or the Windows Sockets error of the failed step
    std::optional<std::string> ip;   // written only when every socket step worked
    std::optional<std::string> mac;
};

IpMacReading ReadCurrentIpAndMac(const std::string& probeAddress);

}  // namespace device

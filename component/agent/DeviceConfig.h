#pragma once

// What the component reads from the agent's device text devcfg: the version
// after "VT" and the device kind marked after it.

#include <string>
#include <string_view>

namespace agent {

// The decimal digits right after the first "VT"; 0 without "VT". Throws
// std::invalid_argument "invalid stoi argument" when no digit follows and
// std::out_of_range "stoi argument out of range" beyond int.
int ParseAgentVersion(std::string_view devcfg);

enum class DeviceKind { Ordinary = 1, Button = 2, Screen = 3 };

struct DeviceMark {
    bool found = false;  // "VT" is in the text
    std::string digits;  // the digits right after it, possibly none
    DeviceKind kind = DeviceKind::Ordinary;
};

// After the digits: "BU" anywhere makes a button device, else "SC" a screen
// device, else an ordinary one.
DeviceMark ParseDeviceMark(std::string_view devcfg);

// "ORDINARY", "BTN", "SCR".
const char* DeviceKindWord(DeviceKind kind);

// The word shown for a signing context's status: "READY", "ACTIVE",
// "COMPLETE", "WAITING", "REJECTED", else "FAILED" (4 stands for none read).
const char* SignatureStatusWord(int status);

}  // namespace agent

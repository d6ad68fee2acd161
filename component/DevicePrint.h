#pragma once

// GetDevicePrintParameters' reading: fourteen texts from which a script
// builds a print of the device.

#include <winsock2.h>  // before windows.h, which would bring the old sockets header
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace device {

constexpr int kDevicePrintCount = 14;
constexpr int kActiveSetupOutput = 9;

// The Active Setup list as the method's guarded region gives it: the list
// (nothing when the region caught a failure) and the region's code, which
// becomes the result unless a later step fails.
struct ActiveSetupListReading {
    std::optional<std::string> list;
    int code = 0;
};

struct DevicePrintInputs {
    HWND desktop = nullptr;  // taken at the start of the call
    HDC screen = nullptr;    // device context of the whole screen
    std::string reachabilityUrl;
    std::function<ActiveSetupListReading()> readActiveSetupList;
};

struct DevicePrintReading {
    int result = 0;  // 0, the list's code, or the last-error code of the failed step
    std::optional<std::string> outputs[kDevicePrintCount];
};

DevicePrintReading ReadDevicePrint(const DevicePrintInputs& inputs);

}  // namespace device

#include "component/DeviceAddresses.h"

#include <windows.h>

#include <vector>

namespace device {

namespace {

// The process environment as it is now (the C runtime's copy is taken at
// start and misses later changes).
std::string Setting(const char* variable, const char* fallback) {
    std::vector<char> value(256);
    for (;;) {
        const DWORD n = ::GetEnvironmentVariableA(variable, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) return fallback;
        if (n < value.size()) return std::string(value.data(), n);
        value.resize(n);
    }
}

}  // namespace

std::string RouteProbeAddress() {
    return Setting(kRouteProbeAddressVariable, kDefaultRouteProbeAddress);
}

std::string ReachabilityUrl() {
    return Setting(kReachabilityUrlVariable, kDefaultReachabilityUrl);
}

}  // namespace device

/*
 * Reads the version digits and the device kind that follow the first "VT" in the devcfg text, and
 * maps kinds and signing statuses to their display words.
 */
#include "component/agent/DeviceConfig.h"

#include "component/agent/NumberText.h"

namespace agent {

DeviceMark ParseDeviceMark(std::string_view devcfg) {
    DeviceMark mark;
    const std::size_t vt = devcfg.find("VT");
    if (vt == std::string_view::npos) return mark;
    mark.found = true;
    const std::string_view rest = devcfg.substr(vt + 2);
    const std::size_t k = rest.find_first_not_of("0123456789");
    mark.digits = std::string(rest.substr(0, k));
    // With nothing after the digits, as in "VT12", the kind stays Ordinary.
    if (k == std::string_view::npos) return mark;
    const std::string_view tail = rest.substr(k);
    // For "VT3xBUSC", the tail "xBUSC" holds "BU", so the device is a button even though "SC"
    // follows.
    if (tail.find("BU") != std::string_view::npos) {
        mark.kind = DeviceKind::Button;
    } else if (tail.find("SC") != std::string_view::npos) {
        mark.kind = DeviceKind::Screen;
    }
    return mark;
}

int ParseAgentVersion(std::string_view devcfg) {
    const DeviceMark mark = ParseDeviceMark(devcfg);
    // Without "VT" the answer is 0 and ParseInt32 is not called; with "VT" but no digit, it gets
    // an empty text.
    return mark.found ? ParseInt32(mark.digits) : 0;
}

const char* DeviceKindWord(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Button: return "BTN";
        case DeviceKind::Screen: return "SCR";
        case DeviceKind::Ordinary: break;
    }
    return "ORDINARY";
}

const char* SignatureStatusWord(int status) {
    switch (status) {
        case 0: return "READY";
        case 1: return "ACTIVE";
        case 2: return "COMPLETE";
        case 3: return "WAITING";
        case 5: return "REJECTED";
        // Status 4, and any value not listed, gives "FAILED".
        default: return "FAILED";
    }
}

}  // namespace agent

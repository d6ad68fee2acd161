/*
 * Each of the three device method bodies gets a reading from the device code, writes every output
 * the reading holds into the parameter of the same index, and finishes with the reading's result.
 * Outputs are written even when the result is a failure, so values read before a failed step still
 * reach the script. For the device print, the call's desktop window, screen DC, the reachability
 * URL and a callback that reads the Active Setup list are passed into ReadDevicePrint.
 */
#include "component/DeviceMethods.h"

#include <optional>
#include <string>

#include "component/ActiveSetupVersions.h"
#include "component/CurrentIpMac.h"
#include "component/DeviceAddresses.h"
#include "component/DevicePrint.h"
#include "component/MethodCall.h"
#include "component/RegistryActiveSetupKey.h"
#include "component/WmiPcParameters.h"

namespace component {

namespace {

void WriteWide(MethodCall& call, int index, const std::optional<std::wstring>& text) {
    // A missing reading leaves that parameter as the script passed it.
    if (text) call.writeWideText(index, text->data(), text->size());
}

}  // namespace

bool GetCurrentIPnMACMethod(MethodCall& call) {
    const device::IpMacReading reading = device::ReadCurrentIpAndMac(device::RouteProbeAddress());
    if (reading.ip) call.writeText(0, *reading.ip);
    if (reading.mac) call.writeText(1, *reading.mac);
    return call.finish(reading.result);
}

bool GetPCParametersMethod(MethodCall& call) {
    const device::PcParametersReading reading = device::ReadPcParameters();
    WriteWide(call, 0, reading.uuid);
    WriteWide(call, 1, reading.processorId);
    WriteWide(call, 2, reading.biosSerial);
    // The disk serial is narrow text, unlike the three wide readings above.
    if (reading.diskSerial) call.writeNarrowText(3, *reading.diskSerial);
    return call.finish(reading.result);
}

bool GetDevicePrintParametersMethod(MethodCall& call) {
    device::DevicePrintInputs inputs;
    inputs.desktop = call.desktopWindow();
    inputs.screen = call.screenDC();
    inputs.reachabilityUrl = device::ReachabilityUrl();
    inputs.readActiveSetupList = [&call] {
        device::ActiveSetupListReading reading;
        std::optional<std::string> list;
        // When guarded gives no code, the list stays unset and the code is the one
        // resultAfterMessageBox answers.
        const std::optional<int> code = call.guarded([&] {
            device::RegistryActiveSetupKey key(call.activeSetupKey());
            list = device::ReadActiveSetupVersions(key);
            return 0;
        });
        if (code) {
            reading.code = *code;
            reading.list = std::move(list);
        } else {
            reading.code = call.resultAfterMessageBox();
        }
        return reading;
    };
    const device::DevicePrintReading reading = device::ReadDevicePrint(inputs);
    // Output i goes to parameter i, and unset outputs are skipped.
    for (int i = 0; i < device::kDevicePrintCount; ++i) {
        if (reading.outputs[i]) call.writeText(i, *reading.outputs[i]);
    }
    return call.finish(reading.result);
}

}  // namespace component

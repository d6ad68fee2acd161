/*
 * Runs SilentStart against the Windows machine with a clock whose pauses go through
 * WaitMilliseconds and whose time comes from GetTickCount64. The work runs inside call.guarded.
 * When that yields no number, the call finishes with resultAfterMessageBox instead.
 */
#include "component/SilentStartMethod.h"

#include <winsock2.h>  // before windows.h, which MethodCall.h brings
#include <windows.h>

#include "component/AgentStartup.h"
#include "component/MethodCall.h"
#include "component/ProcessState.h"
#include "component/Wait.h"
#include "component/WindowsAgentStartup.h"

namespace component {

namespace {

// Pauses through the component's wait, which tests replace.
class ComponentClock : public startup::StartupClock {
public:
    void Pause(std::uint32_t milliseconds) override { WaitMilliseconds(milliseconds); }
    std::uint64_t NowMilliseconds() override { return GetTickCount64(); }
};

}  // namespace

bool SilentStartMethod(MethodCall& call) {
    const std::optional<int> answer = call.guarded([] {
        startup::WindowsAgentStartupSystem machine;
        ComponentClock clock;
        return startup::SilentStart(machine, clock, startup::StartupLimits{}, process::standardAgentEdition);
    });
    return call.finish(answer ? *answer : call.resultAfterMessageBox());
}

}  // namespace component

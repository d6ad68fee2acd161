// Login, logout, business systems and the agent's device information
// (methods 8 to 12 and 26 to 28).
#include <clocale>
#include <string>

#include "component/AgentLink.h"
#include "component/AgentMethodResult.h"
#include "component/AgentMethods.h"
#include "component/ProcessState.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/DeviceConfig.h"
#include "component/agent/NumberText.h"

namespace component {
namespace {

// Shared by both logins: it sends the user number and PIN through AgentLogin inside the guarded
// region and maps the answer. The smart-card login passes user -1 and an empty PIN.
bool Login(MethodCall& call, int user, const std::string& pin) {
    const auto answer = call.guarded(
        [&] { return agent::AgentLogin(MethodAgentLink(), call.agentSession(), user, pin); });
    return call.finish(MappedResult(call, answer));
}

// Switches the C locale for the life of the object; the name of the one in
// place is copied first, since setlocale's own text changes with the switch.
class LocaleSwitch {
public:
    explicit LocaleSwitch(const char* name) {
        // Called with nullptr, setlocale only queries and may return null, hence the fallback to
        // "C".
        const char* current = std::setlocale(LC_ALL, nullptr);
        kept_ = current != nullptr ? current : "C";
        std::setlocale(LC_ALL, name);
    }
    // The kept locale is restored on every exit from the scope, including when writeText throws.
    ~LocaleSwitch() { std::setlocale(LC_ALL, kept_.c_str()); }
    LocaleSwitch(const LocaleSwitch&) = delete;
    LocaleSwitch& operator=(const LocaleSwitch&) = delete;

private:
    std::string kept_;
};

}  // namespace

bool LoginMethod(MethodCall& call) {
    const int user = agent::AtoiInt32(call.text(0));
    // Users outside 1 to 5 are refused before the agent is asked; for example, "6" finishes with
    // RC_INVALID_ARGUMENT.
    if (user < 1 || user > 5) return call.finish(rc::RC_INVALID_ARGUMENT);
    return Login(call, user, call.text(1));
}

// User -1 with no PIN, and no range check.
bool LoginSCMethod(MethodCall& call) { return Login(call, -1, std::string()); }

bool LogoutMethod(MethodCall& call) {
    const auto answer = call.guarded(
        [&] { return agent::RequestLogout(MethodAgentLink().transport, call.agentSession().sessionId); });
    return call.finish(MappedResult(call, answer));
}

bool GetBusinessSystemsListMethod(MethodCall& call) {
    std::string list;
    const auto answer = call.guarded([&] {
        return agent::RequestBusinessSystems(MethodAgentLink().transport, call.agentSession().sessionId, &list);
    });
    // The list goes to argument 0 only on answer 1; any other answer leaves it untouched.
    if (answer == 1) {
        // The standard agent names business systems in Windows-1251.
        if (process::standardAgentEdition) {
            // The locale is switched only around the write, so writeText runs under Windows-1251
            // and the previous locale comes back at the closing brace.
            const LocaleSwitch russian("Russian_Russia.1251");
            call.writeText(0, list);
        } else {
            call.writeText(0, list);
        }
    }
    return call.finish(MappedResult(call, answer));
}

bool SetTlsChannelBsnSystemMethod(MethodCall& call) {
    // The business system number is passed on as parsed, with no range check.
    const int bsid = agent::AtoiInt32(call.text(0));
    const auto answer = call.guarded(
        [&] { return agent::AgentSelectBusinessSystem(MethodAgentLink(), call.agentSession(), bsid); });
    return call.finish(MappedResult(call, answer));
}

bool GetDeviceInfoMethod(MethodCall& call) {
    std::string devcfg;
    const auto answer =
        call.guarded([&] { return agent::AgentDeviceParams(MethodAgentLink(), call.agentSession(), &devcfg); });
    std::int32_t version = 0;
    std::int32_t kind = 0;
    // The result starts as the mapped answer. On answer 1 it becomes RC_NO_VALUE unless the mark's
    // digits parse, so a devcfg without a mark still reports 0 and 0.
    rc::ResultCode result = MappedResult(call, answer);
    if (answer == 1) {
        const agent::DeviceMark mark = agent::ParseDeviceMark(devcfg);
        result = rc::RC_NO_VALUE;
        if (mark.found) {
            try {
                // For example, mark digits "12" give version 12 and RC_OK.
                version = agent::ParseInt32(mark.digits);
                kind = static_cast<std::int32_t>(mark.kind);
                result = rc::RC_OK;
            } catch (const std::exception&) {
                // No digits after "VT", or too many: no version to report.
            }
        }
    }
    // Both outputs are always written, and stay 0 unless the mark parsed, even when the agent call
    // failed.
    call.writeInt(0, version);
    call.writeInt(1, kind);
    return call.finish(result);
}

bool GetFullDeviceInfoMethod(MethodCall& call) {
    std::string text;
    const auto answer =
        call.guarded([&] { return agent::AgentFullDeviceInfo(MethodAgentLink(), call.agentSession(), &text); });
    if (answer == 1) call.writeText(0, text);
    return call.finish(MappedResult(call, answer));
}

// Reads the same device parameters as GetDeviceInfo but returns them as text: the digits unparsed
// and the kind as a word. No int32 parse limits this result.
bool GetDeviceParamsMethod(MethodCall& call) {
    std::string devcfg;
    const auto answer =
        call.guarded([&] { return agent::AgentDeviceParams(MethodAgentLink(), call.agentSession(), &devcfg); });
    if (answer != 1) return call.finish(MappedResult(call, answer));
    const agent::DeviceMark mark = agent::ParseDeviceMark(devcfg);
    // A reply without a mark finishes with RC_NO_VALUE and writes neither output.
    if (!mark.found) return call.finish(rc::RC_NO_VALUE);
    call.writeText(0, mark.digits);
    call.writeText(1, agent::DeviceKindWord(mark.kind));
    return call.finish(rc::RC_OK);
}

}  // namespace component

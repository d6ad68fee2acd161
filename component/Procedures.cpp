// The six procedures that CallAsProc runs.
#include <string>

#include "component/CPellucore.h"
#include "component/ComponentTimer.h"
#include "component/MemberNames.h"
#include "component/ProcessState.h"
#include "component/Wait.h"

using namespace component;

// Dispatches by method number; an unknown number answers false, so the host sees the call as
// failed. Enable, Disable, the timer procedures and the message box procedure ignore params and
// count.
bool CPellucore::CallAsProc(const long method, tVariant* params, const long count) {
    switch (method) {
        case kMethodEnable:
            enabled_ = true;
            return true;
        case kMethodDisable:
            enabled_ = false;
            return true;
        case kMethodShowInStatusLine:
            return ShowInStatusLine(params, count);
        case kMethodStartTimer:
            StartTimer();
            return true;
        case kMethodStopTimer:
            StopTimer();
            return true;
        case kMethodShowMessageBox:
            ShowMessageBox();
            return true;
        default:
            return false;
    }
}

bool CPellucore::ShowInStatusLine(tVariant* params, long count) {
    // Without a connection, or with no argument, the call succeeds and does nothing; a first
    // argument that is not wide text fails the call.
    if (connection_ == nullptr || count == 0) return true;
    if (params == nullptr || params[0].vt != VTYPE_PWSTR) return false;
    // The host's text may lack a NUL: take exactly wstrLen units.
    std::wstring text;
    if (params[0].pwstrVal != nullptr) text.assign(params[0].pwstrVal, params[0].wstrLen);
    // std::wstring keeps a NUL after its contents, so the host receives a terminated string even
    // when the source text had none.
    connection_->SetStatusLine(text.data());
    // Blocks the calling thread for 5000 ms through WaitMilliseconds, which tests can replace.
    WaitMilliseconds(5000);
    return true;
}

void CPellucore::StartTimer() {
    // Only the newest timer's identifier is kept, so an older one could
    // never be stopped: stop it first.
    KillComponentTimer(timerId_);
    timerId_ = StartComponentTimer(connection_, this);
}

void CPellucore::StopTimer() {
    KillComponentTimer(timerId_);
    // Zero marks that no timer is held.
    timerId_ = 0;
    ClearTimerEventSink();
}

void CPellucore::ShowMessageBox() {
    // Needs a capability level of at least 1 (it is -1 until the host sets one) and a connection.
    // Every lookup below that yields nothing ends the procedure silently.
    if (process::platformCapabilities < 1 || connection_ == nullptr) return;
    IMsgBoxN* box = IMsgBoxN::FromInterface(connection_->GetInterface(eIMsgBox));
    if (box == nullptr) return;
    IPlatformInfoN* platform = IPlatformInfoN::FromInterface(connection_->GetInterface(eIPlatformInfo));
    if (platform == nullptr) return;
    const AppInfo* info = platform->GetPlatformInfo();
    if (info == nullptr) return;
    tVariant answer{};
    answer.vt = VTYPE_EMPTY;
    if (!box->Confirm(info->AppVersion, &answer)) return;
    // answer starts zeroed and EMPTY, so a Confirm that succeeds without filling bVal reads as
    // false and shows Cancel.
    box->Alert(answer.bVal ? L"OK" : L"Cancel");
}

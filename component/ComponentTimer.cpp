/*
 * Starts and kills a 100 ms Win32 thread timer and turns each tick into an external event for the
 * host. One file-wide sink holds the connection and the owner from the latest start.
 * ComponentTimerProc reads that sink on every tick and returns at once when its connection is
 * null, so a cleared sink stops the events even while a timer is still running.
 */
#include "component/ComponentTimer.h"

namespace component {

namespace {

struct TimerEventSink {
    IAddInDefBase* connection = nullptr;
    const void* owner = nullptr;
};

TimerEventSink sink;

}  // namespace

UINT_PTR StartComponentTimer(IAddInDefBase* connection, const void* owner) {
    sink = {connection, owner};
    // With a null window and id 0, SetTimer picks the identifier itself and answers 0 on failure;
    // the sink is replaced even when no timer starts.
    return SetTimer(nullptr, 0, 100, ComponentTimerProc);
}

void KillComponentTimer(UINT_PTR timerId) {
    if (timerId != 0) KillTimer(nullptr, timerId);
}

void ClearTimerEventSink() { sink = {}; }

// Comparing the owner keeps one object's cleanup from cutting off the events of a newer object
// that started the timer after it.
void ClearTimerEventSinkOf(const void* owner) {
    if (sink.owner == owner) sink = {};
}

void CALLBACK ComponentTimerProc(HWND, UINT, UINT_PTR, DWORD tickCount) {
    if (sink.connection == nullptr) return;
    WCHAR_T source[] = L"ComponentNative";
    WCHAR_T message[] = L"Timer";
    WCHAR_T data[34] = {};
    // Decimal digits, most significant first; a DWORD has at most 10.
    WCHAR_T reversed[10];
    int n = 0;
    do {
        reversed[n++] = static_cast<WCHAR_T>(L'0' + tickCount % 10);
        tickCount /= 10;
    } while (tickCount != 0);
    // The digits are copied back in reverse, for example tick 1205 gives reversed '5','0','2','1'
    // and data "1205"; data is zero-filled, so the text ends in NUL.
    for (int i = 0; i < n; ++i) data[i] = reversed[n - 1 - i];
    sink.connection->ExternalEvent(source, message, data);
}

}  // namespace component

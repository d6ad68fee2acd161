#pragma once

// Dispatches the calling thread's messages (its timers'), for tests of what
// runs on thread timers.

#include <windows.h>

namespace testsupport {

// For about `ms` milliseconds.
inline void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < ms) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
}

// Until `done` holds, for at most 10 s (a loaded machine may deliver timer
// messages late); whether it came to hold.
template <typename Done>
bool PumpUntil(Done done) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (!done()) {
        if (GetTickCount() - start >= 10000) return false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

}  // namespace testsupport

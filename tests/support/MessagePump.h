#pragma once

// Dispatches the calling thread's messages (its timers') for about `ms`
// milliseconds, for tests of what runs on thread timers.

#include <windows.h>

namespace testsupport {

inline void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < ms) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
}

}  // namespace testsupport

#pragma once

// The 100 ms thread timer of StartTimer and its event. The event target
// (TimerEventSink) is shared by every object: the newest StartTimer decides
// which host connection receives "ComponentNative"/"Timer" events.

#include <windows.h>

#include "component/NativeApiInterfaces.h"

namespace component {

// Makes `sink` the event target on behalf of `owner` and starts a new thread
// timer on the calling thread; answers its identifier (0 when none started).
UINT_PTR StartComponentTimer(IAddInDefBase* sink, const void* owner);

// Kills the timer (when not 0).
void KillComponentTimer(UINT_PTR timerId);

// Clears the event target, whoever set it.
void ClearTimerEventSink();

// Clears the event target when `owner` set it last.
void ClearTimerEventSinkOf(const void* owner);

// The timer callback: the tick count as decimal data to the event target.
void CALLBACK ComponentTimerProc(HWND, UINT, UINT_PTR, DWORD tickCount);

}  // namespace component

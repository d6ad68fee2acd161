/*
 * Keeps the module's lock count in one file-local LONG; reading it compare-exchanges 0 with 0,
 * which changes nothing and returns the current value atomically.
 */
#include "adapters/common/ComModuleLock.h"

#include <windows.h>

namespace {
volatile LONG lockCount = 0;
}

long comModuleLock() { return InterlockedIncrement(&lockCount); }

long comModuleUnlock() { return InterlockedDecrement(&lockCount); }

long comModuleLockCount() { return InterlockedCompareExchange(&lockCount, 0, 0); }

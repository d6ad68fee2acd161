#pragma once

// The process-wide count of live COM objects, held class objects and
// server locks of this module. A DLL may be unloaded only at 0. Changed
// only by interlocked operations: any thread may take and drop locks.

long comModuleLock();    // the new count
long comModuleUnlock();  // the new count
long comModuleLockCount();

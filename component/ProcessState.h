#pragma once

// State shared by every object of one loaded library; not synchronised (a
// host uses one object from one thread at a time).

#include <cstdint>

namespace component::process {

// The level the host gave SetPlatformCapabilities; -1 until then.
inline std::int32_t platformCapabilities = -1;

// True until SilentStart finds the token edition's marker; never set back.
inline bool standardAgentEdition = true;

// Opened under HKEY_LOCAL_MACHINE for reading at the start of every
// CallAsFunc. Only tests change it (to show a missing key).
inline const char* activeSetupKeyPath = "SOFTWARE\\Microsoft\\Active Setup\\Installed Components";

}  // namespace component::process

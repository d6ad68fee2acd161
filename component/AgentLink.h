#pragma once

// The agent as the method bodies reach it: WinSock requests to the agent on
// localhost, waits through WaitMilliseconds (tests replace them), and the
// Windows search for the agent's URL file.

#include "component/agent/AgentOperations.h"

namespace component {

agent::AgentLink& MethodAgentLink();

}  // namespace component

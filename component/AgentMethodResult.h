#pragma once

// The result rule of the agent-backed methods: the agent's answer (or the
// code caught) through MapAgentResult, or the guarded region's result after
// a message box.

#include <optional>

#include "component/MethodCall.h"

namespace component {

inline rc::ResultCode MappedResult(const MethodCall& call, const std::optional<int>& answer) {
    return answer ? rc::MapAgentResult(*answer) : call.resultAfterMessageBox();
}

}  // namespace component

#pragma once

// Placeholder answer of a method whose body is not written yet: the call
// passes the real frame (count, types, required arguments) and then gives
// 700. Every use goes away when its body lands.

#include "component/MethodCall.h"

namespace component {

inline bool AnswerNotBuiltYet(MethodCall& call) { return call.finish(rc::RC_FAILED); }

}  // namespace component

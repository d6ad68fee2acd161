// NOT BUILT YET: answers 700 until the agent start-up body replaces this file.
#include "component/SilentStartMethod.h"

#include "component/NotBuiltYet.h"

namespace component {

bool SilentStartMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }

}  // namespace component

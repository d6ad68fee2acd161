// NOT BUILT YET: answers 700 until the device information bodies replace
// this file.
#include "component/DeviceMethods.h"

#include "component/NotBuiltYet.h"

namespace component {

bool GetCurrentIPnMACMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetPCParametersMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetDevicePrintParametersMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }

}  // namespace component

// NOT BUILT YET: the agent-backed bodies. Each answers 700 after the frame's
// checks until the agent layer's bodies replace this file.
#include "component/AgentMethods.h"

#include "component/NotBuiltYet.h"

namespace component {

// Every body here ignores the call's arguments and returns whatever AnswerNotBuiltYet gives for
// the call. None of them reaches MethodAgentLink or makes an agent request.
bool LoginMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool LoginSCMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool LogoutMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetBusinessSystemsListMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool SetTlsChannelBsnSystemMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetCertificateIdsListMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetCertificateMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool SignBufferMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool SignBufferExMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool SignBufferCmsMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetSignedDataMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetSignedDataExMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetSignedDataCmsMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
// The two check stubs return the stub's answer rather than a verification verdict from the agent.
bool CheckBufferMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool CheckBufferCmsMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool FindCertificateMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
// The device stubs write neither the version nor the kind outputs themselves; any output is
// whatever AnswerNotBuiltYet writes.
bool GetDeviceInfoMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetFullDeviceInfoMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }
bool GetDeviceParamsMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }

}  // namespace component

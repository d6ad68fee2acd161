// Verification through the agent (methods 21 and 22): the agent's verdict
// is 0 when it confirms the signature and 2 for anything else.
#include <string>

#include "component/AgentLink.h"
#include "component/AgentMethods.h"
#include "component/MethodCall.h"
#include "component/agent/Base64Text.h"
#include "component/agent/DataBlocks.h"
#include "component/agent/NumberText.h"

namespace component {
namespace {

rc::ResultCode Verdict(const std::optional<int>& answer) {
    return answer ? rc::MapVerificationResult(*answer) : rc::RC_NOT_VERIFIED;
}

// The agent takes the certificate text as base64 of its bytes; the text is
// itself base64, whose line breaks carry nothing the agent should see.
int EncodeCertificate(const std::string& certificate, std::string* encoded) {
    const std::string text = agent::Base64WithoutLineBreaks(certificate);
    return agent::EncodeAll(reinterpret_cast<const unsigned char*>(text.data()), text.size(), encoded);
}

}  // namespace

bool CheckBufferMethod(MethodCall& call) {
    std::string certificate;
    const int code = EncodeCertificate(call.text(2), &certificate);
    if (code != rc::RC_OK) return call.finish(code);
    const auto answer = call.guarded([&] {
        return agent::AgentCheckBuffer(MethodAgentLink(), call.agentSession(), call.text(0), call.text(1),
                                       certificate);
    });
    return call.finish(Verdict(answer));
}

bool CheckBufferCmsMethod(MethodCall& call) {
    std::optional<std::string> certificate;
    if (!call.text(3).empty()) {
        certificate.emplace();
        const int code = EncodeCertificate(call.text(3), &*certificate);
        if (code != rc::RC_OK) return call.finish(code);
    }
    const int mode = agent::AtoiInt32(call.text(2));
    const auto answer = call.guarded([&] {
        return agent::AgentCheckBufferCms(
            MethodAgentLink(), call.agentSession(), call.text(0), mode, call.text(1),
            certificate ? std::optional<std::string_view>(*certificate) : std::nullopt);
    });
    return call.finish(Verdict(answer));
}

}  // namespace component

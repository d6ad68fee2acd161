// Certificates the agent holds (methods 13, 14 and 23).
#include <string>
#include <vector>

#include "component/AgentLink.h"
#include "component/AgentMethodResult.h"
#include "component/AgentMethods.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/NumberText.h"

namespace component {

// Argument 0 must parse to zero. The agent's object list then goes to text argument 1, only on
// answer 1.
bool GetCertificateIdsListMethod(MethodCall& call) {
    if (agent::AtoiInt32(call.text(0)) != 0) return call.finish(rc::RC_INVALID_ARGUMENT);
    std::vector<std::string> ids;
    const auto answer = call.guarded(
        [&] { return agent::RequestObjectList(MethodAgentLink().transport, call.agentSession().sessionId, &ids); });
    if (answer == 1) {
        std::string list = "Certificate IDs {\r\n";
        // Each ID gets a comma except the last. For example, IDs a and b give "Certificate IDs
        // {\r\na,\r\nb\r\n}".
        for (std::size_t i = 0; i < ids.size(); ++i) list += ids[i] + (i + 1 < ids.size() ? ",\r\n" : "\r\n");
        call.writeText(1, list + "}");
    }
    return call.finish(MappedResult(call, answer));
}

bool GetCertificateMethod(MethodCall& call) {
    // The zero-filled 8192-byte buffer and size, which starts as its capacity, are handed to the
    // agent. The text written back stops at the first NUL.
    std::vector<char> certificate(8192, '\0');
    std::uint64_t size = certificate.size();
    const auto answer = call.guarded([&] {
        return agent::RequestObjectCertificate(MethodAgentLink().transport, call.agentSession().sessionId,
                                               call.text(0), certificate.data(), &size);
    });
    // This is written whatever the answer, before the result is mapped.
    call.writeText(1, certificate.data());  // empty when the agent gave none
    return call.finish(MappedResult(call, answer));
}

bool FindCertificateMethod(MethodCall& call) {
    // An empty text argument becomes an unset search field rather than an empty string, for each
    // of arguments 0 to 8.
    auto field = [&call](int i) {
        return call.text(i).empty() ? std::nullopt : std::optional<std::string_view>(call.text(i));
    };
    agent::CertificateSearch search;
    search.serial = field(0);
    search.c = field(1);
    search.st = field(2);
    search.l = field(3);
    search.org = field(4);
    search.ou = field(5);
    search.cn = field(6);
    search.ea = field(7);
    search.ok = field(8);
    std::string found;
    const auto answer = call.guarded([&] {
        return agent::RequestFindCertificate(MethodAgentLink().transport, call.agentSession().sessionId, search,
                                             &found);
    });
    // The found text goes to argument 9 only when the agent answered 1.
    if (answer == 1) call.writeText(9, found);
    return call.finish(MappedResult(call, answer));
}

}  // namespace component

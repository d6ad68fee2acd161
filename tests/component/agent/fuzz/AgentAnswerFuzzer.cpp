// Agent answers and URL file lines as outside input: the item reader, the
// business-system list, the id rule and the request functions that read
// answers into fixed buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "component/agent/AgentDiscovery.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/AnswerFields.h"
#include "component/agent/BusinessSystemList.h"
#include "tests/component/agent/FakeAgentTransport.h"

// Runs one fuzz input through the answer readers directly, and then as the answer to every request
// function.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    agent::ParseRetcode(input);
    // The results of these calls are discarded; only a crash or an abort counts as a finding.
    for (const char* name : {"data", "ctx_handle", "status", "sid2"}) agent::FindAnswerField(input, name, 8);
    agent::BusinessSystemList(input);
    const std::string_view id = agent::AgentIdOfLine(input);
    // The id that AgentIdOfLine returns must not be longer than the line it was taken from.
    if (id.size() > input.size()) std::abort();

    agenttest::FakeAgentTransport t;
    // The fuzz input is the fallback answer, so every request made below receives it.
    t.fallback = input;
    agent::AgentSession session{};
    std::string text;
    std::vector<std::string> ids;
    // The output buffers are kept small so that long fields in an answer reach the size limits.
    char small[16];
    std::uint64_t smallSize = sizeof small;
    char head[64], suffix[64];
    std::uint64_t hs = sizeof head, ss = sizeof suffix;
    char ctx[agent::kContextHandleSize];
    int status = 0;
    // Error codes thrown as int are treated as ordinary outcomes.
    try { agent::RequestLogin(t, session, 1, "1"); } catch (int) {}
    // The session id must still be terminated inside its fixed array.
    if (std::strlen(session.sessionId) >= sizeof session.sessionId) std::abort();
    try { agent::RequestGetSignData(t, "s", small, &smallSize); } catch (int) {}
    // The reported size must not exceed the size of the buffer that was passed in.
    if (smallSize > sizeof small) std::abort();
    try { agent::RequestGetSignCmsH(t, "s", "h", head, &hs, suffix, &ss); } catch (int) {}
    try { agent::RequestInitSignH(t, "s", 1, 0, 0, 0, "o", ctx); } catch (int) {}
    try { agent::RequestContextInfo(t, "s", &status); } catch (int) {}
    try { agent::RequestObjectList(t, "s", &ids); } catch (int) {}
    try { agent::RequestSysInfo(t, "u", &text); } catch (int) {}
    try { agent::RequestBusinessSystems(t, "s", &text); } catch (int) {}
    return 0;
}

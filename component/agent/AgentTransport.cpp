/*
 * Builds the agent's local URLs, plus the read limits and the copy step that transports apply to
 * each answer.
 */
#include "component/agent/AgentTransport.h"

#include <cstring>

#include "component/ResultCode.h"

namespace agent {

const char* AgentPortText() { return "28016"; }

std::string AgentUrl(const char* pathElement) {
    return std::string("http://localhost:") + AgentPortText() + "/kalvorlocal/" + pathElement + "/";
}

std::string AgentLogoutUrl() { return std::string("http://localhost:") + AgentPortText() + "/kalvorlocal/logout/"; }

http::ResponseLimits AnswerLimits(std::int32_t bufferSize) {
    http::ResponseLimits limits;
    limits.line = kAnswerLineLimit;
    limits.header = kAnswerHeaderLimit;
    // One byte is kept for the NUL: a 17000-byte buffer allows a 16999-byte body, and a size under
    // 1 allows none.
    limits.body = bufferSize < 1 ? 0 : static_cast<std::size_t>(bufferSize) - 1;
    return limits;
}

int StoreAnswer(const http::Response& response, char* answer, std::int32_t* length) {
    if (response.status != 200) return 0;
    const std::size_t size = response.body.size();
    // Status is checked first, so a non-200 answer gives 0 whatever its size. With *length 10, a
    // 9-byte body fits and *length becomes 10.
    if (*length < 1 || size > static_cast<std::size_t>(*length) - 1) return rc::RC_BUFFER_TOO_SMALL;
    if (size > 0) std::memcpy(answer, response.body.data(), size);
    answer[size] = '\0';
    *length = static_cast<std::int32_t>(size + 1);
    return 1;
}

}  // namespace agent

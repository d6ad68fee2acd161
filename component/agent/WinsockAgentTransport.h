#pragma once

// The component's transport: every request is its own http::Request over
// WinSock to the agent on localhost.

#include "component/agent/AgentTransport.h"

namespace agent {

// Posts `body` to the agent; 1 with the answer written, 0 for a status other
// than 200, 49 for an answer that does not fit *length or passes the other
// answer limits (AnswerLimits: reading stops there and the connection is
// closed). Every other failure of the HTTP client is thrown again as a C
// string that outlives the handler.
int SendAgentRequest(const char* pathElement, std::string_view body, char* answer, std::int32_t* length,
                     const char* extraHeader);

// GET of the logout URL: 1 for status 200, 0 for any other and for an answer
// past the answer limits; failures as above.
int SendAgentLogout();

class WinsockAgentTransport : public AgentTransport {
public:
    int SendRequest(const char* pathElement, std::string_view body, char* answer, std::int32_t* length,
                    const char* extraHeader) override;
    int SendLogout() override;
    int LastSocketError() override;
    void Pause(std::chrono::milliseconds duration) override;
};

}  // namespace agent

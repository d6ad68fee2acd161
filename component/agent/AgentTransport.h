#pragma once

// The seam between the agent requests and the wire: the requests build
// bodies and read answers; a transport posts them to the agent (over
// WinSock in the component, a fake in the tests).

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "component/agent/HttpResponse.h"
#include "component/agent/HttpResponseLimits.h"

namespace agent {

constexpr int kAgentPort = 28016;
// Each request function reads its answer into a buffer of this size.
constexpr std::int32_t kAnswerLimit = 17000;
// An agent's answer header is a few short lines; these are generous for it
// and bound what a program on the agent's port can make the client read.
constexpr std::size_t kAnswerLineLimit = 4096;    // one header or chunk-size line
constexpr std::size_t kAnswerHeaderLimit = 8192;  // header block and chunk framing

// The limits an answer for a buffer of `bufferSize` bytes is read under:
// the body must leave room for the NUL.
http::ResponseLimits AnswerLimits(std::int32_t bufferSize);

const char* AgentPortText();

// "http://localhost:28016/kalvorlocal/<path element>/" and the logout URL.
std::string AgentUrl(const char* pathElement);
std::string AgentLogoutUrl();

// What a transport does with a response: status 200 writes the body and a
// NUL into `answer` and sets *length to the body's size + 1, answering 1;
// a body that does not fit *length bytes answers 49 and writes nothing;
// any other status answers 0 and writes nothing.
int StoreAnswer(const http::Response& response, char* answer, std::int32_t* length);

class AgentTransport {
public:
    virtual ~AgentTransport() = default;

    // Posts `body` to AgentUrl(pathElement), with one extra header line when
    // it is not null; answers as StoreAnswer, and 49 too for an answer that
    // passes AnswerLimits(*length) (whatever its status: it is read no
    // further). Failures of the exchange are thrown as a C string.
    virtual int SendRequest(const char* pathElement, std::string_view body, char* answer,
                            std::int32_t* length, const char* extraHeader) = 0;

    // GET of the logout URL: 1 for status 200, 0 for any other.
    virtual int SendLogout() = 0;

    // The socket error current now (WSAGetLastError in the component).
    virtual int LastSocketError() = 0;

    // Blocks the caller; the agent needs time after a logout and while signing.
    virtual void Pause(std::chrono::milliseconds duration) = 0;
};

}  // namespace agent

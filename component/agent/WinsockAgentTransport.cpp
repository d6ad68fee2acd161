/*
 * Carries each agent request over the HTTP client: it builds the URL, sends, and stores the
 * answer. Client exceptions become the return codes and thrown C strings of the transport
 * interface. The class only forwards to these functions and to WinSock and Windows calls.
 */
#include "component/agent/WinsockAgentTransport.h"

#include <winsock2.h>
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "component/ResultCode.h"
#include "component/agent/HttpErrors.h"
#include "component/agent/HttpRequest.h"

namespace agent {
namespace {

// The text of the latest client failure on this thread: a thrown C string
// must stay valid after the exception object it came from is gone.
thread_local std::string lastFailure;

// The pointer stays valid until the next failure on the same thread overwrites lastFailure.
[[noreturn]] void ThrowAsText(const std::exception& e) {
    lastFailure = e.what();
    throw static_cast<const char*>(lastFailure.c_str());
}

}  // namespace

int SendAgentRequest(const char* pathElement, std::string_view body, char* answer, std::int32_t* length,
                     const char* extraHeader) {
    try {
        http::Request request(AgentUrl(pathElement));
        std::vector<std::string> headers;
        if (extraHeader != nullptr) headers.emplace_back(extraHeader);
        // *length serves as the answer limit, so an answer larger than the buffer stops the read
        // and is not cut short silently.
        const http::Response response = request.send("POST", body, headers, AnswerLimits(*length));
        return StoreAnswer(response, answer, length);
    } catch (const http::ResponseTooLarge&) {
        return rc::RC_BUFFER_TOO_SMALL;
    } catch (const std::exception& e) {
        ThrowAsText(e);
    }
}

int SendAgentLogout() {
    try {
        http::Request request(AgentLogoutUrl());
        const http::Response response = request.send("GET", std::string_view(), {}, AnswerLimits(kAnswerLimit));
        return response.status == 200 ? 1 : 0;
    } catch (const http::ResponseTooLarge&) {
        return 0;
    } catch (const std::exception& e) {
        ThrowAsText(e);
    }
}

int WinsockAgentTransport::SendRequest(const char* pathElement, std::string_view body, char* answer,
                                       std::int32_t* length, const char* extraHeader) {
    return SendAgentRequest(pathElement, body, answer, length, extraHeader);
}

int WinsockAgentTransport::SendLogout() { return SendAgentLogout(); }

// WSAGetLastError answers for the calling thread, so it must be read on the thread that sent.
int WinsockAgentTransport::LastSocketError() { return WSAGetLastError(); }

void WinsockAgentTransport::Pause(std::chrono::milliseconds duration) {
    Sleep(static_cast<DWORD>(duration.count()));
}

}  // namespace agent

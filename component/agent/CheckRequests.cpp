// Plain and CMS verification contexts at the agent.

#include "component/ResultCode.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/RequestExchange.h"

namespace agent {

// Starts a plain check; the answer is discarded, so only Exchange's code comes back.
int RequestInitCheck(AgentTransport& t, const char* sessionId) {
    AgentAnswer answer;
    return Exchange(t, sessionId, "id=INIT_CHECK_ID", answer);
}

int RequestSetCheckData(AgentTransport& t, const char* sessionId, std::string_view data, int blocknum) {
    // The data is appended to the body as it is, so a text IsFormSafe rejects is refused before
    // any exchange.
    if (!IsFormSafe(data)) return rc::RC_INVALID_ARGUMENT;
    std::string body = "id=SET_CHECK_DATA_ID&data=";
    body.append(data).append("&blocknum=").append(std::to_string(blocknum));
    AgentAnswer answer;
    return Exchange(t, sessionId, body, answer);
}

// Both texts are checked together; unlike the other requests, the id comes last in the body.
int RequestCheckSign(AgentTransport& t, const char* sessionId, std::string_view certData, std::string_view signData) {
    if (!AllFormSafe({certData, signData})) return rc::RC_INVALID_ARGUMENT;
    std::string body = "cert_data=";
    body.append(certData).append("&sign_data=").append(signData).append("&id=CHECK_SIGN_ID");
    AgentAnswer answer;
    return Exchange(t, sessionId, body, answer);
}

int RequestInitCheckH(AgentTransport& t, const char* sessionId, int mode, std::string_view cmsData,
                      std::optional<std::string_view> certData, char* contextHandle) {
    // An absent certificate is checked as an empty text in its place, and it is left out of the
    // body.
    if (!AllFormSafe({cmsData, certData.value_or("")})) return rc::RC_INVALID_ARGUMENT;
    std::string body = "id=INIT_CHECK_H_ID&mode=" + std::to_string(mode) + "&cms_data=";
    body.append(cmsData);
    if (certData) body.append("&cert_data=").append(*certData);
    // Instead of discarding an answer, this hands the caller's contextHandle buffer to
    // ExchangeForContext; the later H requests send that handle back.
    return ExchangeForContext(t, sessionId, body, contextHandle);
}

int RequestSetCheckDataH(AgentTransport& t, const char* sessionId, std::string_view data, int blocknum,
                         const char* contextHandle) {
    // The handle is checked along with the data because both go into the body as they are.
    if (!AllFormSafe({data, contextHandle})) return rc::RC_INVALID_ARGUMENT;
    std::string body = "id=SET_CHECK_DATA_H_ID&data=";
    body.append(data).append("&blocknum=").append(std::to_string(blocknum));
    body.append("&ctx_handle=").append(contextHandle);
    AgentAnswer answer;
    return Exchange(t, sessionId, body, answer);
}

// Finishes a CMS check for the given handle; a certificate, if given, is appended last.
int RequestCheckSignH(AgentTransport& t, const char* sessionId, const char* contextHandle,
                      std::optional<std::string_view> certData) {
    if (!AllFormSafe({contextHandle, certData.value_or("")})) return rc::RC_INVALID_ARGUMENT;
    std::string body = "id=CHECK_SIGN_H_ID&ctx_handle=";
    body.append(contextHandle);
    if (certData) body.append("&cert_data=").append(*certData);
    AgentAnswer answer;
    return Exchange(t, sessionId, body, answer);
}

}  // namespace agent

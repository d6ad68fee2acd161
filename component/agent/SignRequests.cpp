// Plain and CMS signing contexts at the agent.

#include "component/ResultCode.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/NumberText.h"
#include "component/agent/RequestExchange.h"

namespace agent {
namespace {

// The status item is read with AtoiInt32, so text without digits gives 0 and a value beyond int32
// saturates instead of throwing. A missing item still throws 609.
int ReadStatus(AgentTransport& t, const char* sessionId, const std::string& body, int* status) {
    AgentAnswer answer;
    const int r = Exchange(t, sessionId, body, answer);
    if (r != 1) return r;
    *status = AtoiInt32(RequiredField(answer, "status"));
    return r;
}

}  // namespace

// No handle comes back here; the plain set, calc and get requests that follow name no context,
// only the session id.
int RequestInitSign(AgentTransport& t, const char* sessionId) {
    AgentAnswer answer;
    return Exchange(t, sessionId, "id=INIT_SIGN_ID", answer);
}

int RequestSetSignData(AgentTransport& t, const char* sessionId, std::string_view data, int blocknum) {
    if (!IsFormSafe(data)) return rc::RC_INVALID_ARGUMENT;
    std::string body = "data=";
    // Items go in the order data, blocknum, id. Data is checked because it is the only free text
    // in the body.
    body.append(data).append("&blocknum=").append(std::to_string(blocknum)).append("&id=SET_SIGN_DATA_ID");
    AgentAnswer answer;
    return Exchange(t, sessionId, body, answer);
}

int RequestCalcSign(AgentTransport& t, const char* sessionId, std::string_view objId) {
    if (!IsFormSafe(objId)) return rc::RC_INVALID_ARGUMENT;
    std::string body = "obj_id=";
    body.append(objId).append("&id=CALC_SIGN_ID");
    AgentAnswer answer;
    return Exchange(t, sessionId, body, answer);
}

// CopyToBuffer answers 49 when the data item and its NUL exceed *size, and it sets *size only when
// the copy happens.
int RequestGetSignData(AgentTransport& t, const char* sessionId, char* buffer, std::uint64_t* size) {
    AgentAnswer answer;
    const int r = Exchange(t, sessionId, "id=GET_SIGN_D_ID", answer);
    if (r != 1) return r;
    return CopyToBuffer(RequiredField(answer, "data"), buffer, size);
}

int RequestContextInfo(AgentTransport& t, const char* sessionId, int* status) {
    return ReadStatus(t, sessionId, "id=GET_CTX_INFO_ID", status);
}

// The four numbers are written as decimal text, so only objId needs the form check.
// ExchangeForContext stores the returned handle in contextHandle.
int RequestInitSignH(AgentTransport& t, const char* sessionId, int datasize, int hascert, int hasdata, int mode,
                     std::string_view objId, char* contextHandle) {
    if (!IsFormSafe(objId)) return rc::RC_INVALID_ARGUMENT;
    std::string body = "datasize=" + std::to_string(datasize) + "&hascert=" + std::to_string(hascert) +
                       "&hasdata=" + std::to_string(hasdata) + "&mode=" + std::to_string(mode) + "&obj_id=";
    body.append(objId).append("&id=INIT_SIGN_H_ID");
    return ExchangeForContext(t, sessionId, body, contextHandle);
}

int RequestSetSignDataH(AgentTransport& t, const char* sessionId, std::string_view data, int blocknum,
                        const char* contextHandle) {
    // Both the data and the handle go into the body unencoded, so both are checked.
    if (!AllFormSafe({data, contextHandle})) return rc::RC_INVALID_ARGUMENT;
    std::string body = "data=";
    body.append(data).append("&blocknum=").append(std::to_string(blocknum));
    body.append("&ctx_handle=").append(contextHandle).append("&id=SET_SIGN_DATA_H_ID");
    AgentAnswer answer;
    return Exchange(t, sessionId, body, answer);
}

int RequestCalcSignH(AgentTransport& t, const char* sessionId, const char* contextHandle,
                     std::optional<std::string_view> objId) {
    // An absent objId is checked as an empty string, which passes, and it adds no obj_id item.
    if (!AllFormSafe({contextHandle, objId.value_or("")})) return rc::RC_INVALID_ARGUMENT;
    std::string body = "ctx_handle=";
    body.append(contextHandle).append("&id=CALC_SIGN_H_ID");
    if (objId) body.append("&obj_id=").append(*objId);
    AgentAnswer answer;
    return Exchange(t, sessionId, body, answer);
}

int RequestContextInfoH(AgentTransport& t, const char* sessionId, const char* contextHandle, int* status) {
    if (!IsFormSafe(contextHandle)) return rc::RC_INVALID_ARGUMENT;
    // The handle is checked here because it is appended to the body as it stands.
    return ReadStatus(t, sessionId, std::string("id=GET_CTX_INFO_H_ID&ctx_handle=") + contextHandle, status);
}

int RequestGetSignCmsH(AgentTransport& t, const char* sessionId, const char* contextHandle, char* head,
                       std::uint64_t* headSize, char* suffix, std::uint64_t* suffixSize) {
    if (!IsFormSafe(contextHandle)) return rc::RC_INVALID_ARGUMENT;
    AgentAnswer answer;
    const int r = Exchange(t, sessionId, std::string("ctx_handle=") + contextHandle + "&id=GET_SIGN_CMS_H_ID", answer);
    if (r != 1) return r;
    // Both items are read first, so a missing one throws 609 before either buffer is touched.
    const std::string headValue = RequiredField(answer, "head");
    const std::string suffixValue = RequiredField(answer, "suffix");
    // Both sizes are checked together, so neither buffer is written unless both values fit. The
    // two copies below then cannot fail, and each sets its size to its value's length + 1.
    if (*headSize < headValue.size() + 1 || *suffixSize < suffixValue.size() + 1) return rc::RC_BUFFER_TOO_SMALL;
    CopyToBuffer(headValue, head, headSize);
    CopyToBuffer(suffixValue, suffix, suffixSize);
    return r;
}

}  // namespace agent

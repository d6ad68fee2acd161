/*
 * Runs one agent request and handles its answer. Exchange sends the body through the transport and
 * reads the retcode, and the other functions pull required items out of the answer. They also
 * check values before those values enter a body or URL, and copy results into the caller's
 * buffers.
 */
#include "component/agent/RequestExchange.h"

#include <cstring>

#include "component/ResultCode.h"

namespace agent {

int Exchange(AgentTransport& t, const char* pathElement, std::string_view body, AgentAnswer& answer,
             const char* extraHeader) {
    std::int32_t length = kAnswerLimit;
    const int sent = t.SendRequest(pathElement, body, answer.text, &length, extraHeader);
    // A transport result of 0 becomes a thrown int; any other result besides 1, such as 49, is
    // returned as it is.
    if (sent == 0) throw static_cast<int>(rc::RC_TRANSPORT_BASE + t.LastSocketError());
    if (sent != 1) return sent;
    return ParseRetcode(answer.view());
}

int ExchangeForContext(AgentTransport& t, const char* sessionId, std::string_view body, char* contextHandle) {
    AgentAnswer answer;
    const int r = Exchange(t, sessionId, body, answer);
    if (r != 1) return r;
    const std::string handle = RequiredField(answer, "ctx_handle", kContextHandleLimit);
    // contextHandle must hold kContextHandleLimit + 1 bytes: the handle can be that long, plus its
    // NUL.
    std::memcpy(contextHandle, handle.c_str(), handle.size() + 1);
    return r;
}

std::string RequiredField(const AgentAnswer& answer, std::string_view name, std::size_t limit) {
    std::optional<std::string> value = FindAnswerField(answer.view(), name, limit);
    if (!value) throw static_cast<int>(rc::RC_ANSWER_FIELD_MISSING);
    return std::move(*value);
}

// The view is given length 4 so that NUL is among the searched characters; a plain literal would
// stop before it.
bool IsFormSafe(std::string_view value) { return value.find_first_of(std::string_view("&\r\n\0", 4)) == std::string_view::npos; }

bool AllFormSafe(std::initializer_list<std::string_view> values) {
    for (const std::string_view v : values) {
        if (!IsFormSafe(v)) return false;
    }
    return true;
}

bool IsUrlSafeId(std::string_view id) {
    for (const char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '_' || c == '~';
        if (!ok) return false;
    }
    return true;
}

int CopyToBuffer(const std::string& value, char* buffer, std::uint64_t* size) {
    // The NUL needs a byte: "abc" fits a *size of 4 but not 3.
    if (*size < value.size() + 1) return rc::RC_BUFFER_TOO_SMALL;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    *size = value.size() + 1;
    return 1;
}

}  // namespace agent

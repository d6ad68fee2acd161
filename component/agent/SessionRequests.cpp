// Login, logout, device information and business systems.
#include <cstring>

#include "component/ResultCode.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/BusinessSystemList.h"
#include "component/agent/RequestExchange.h"

namespace agent {
namespace {

// Before login the path element is session.urlId. The sid2 item becomes session.sessionId, written
// only after every check passes, so a failed login leaves it as it was.
int LoginAs(AgentTransport& t, AgentSession& session, int user, std::string_view pin, const char* id) {
    if (!IsFormSafe(pin)) return rc::RC_INVALID_ARGUMENT;
    // user is a number and id a fixed literal, so only pin needs the form check.
    std::string body = "user=" + std::to_string(user) + "&pin=";
    body.append(pin).append("&id=").append(id);
    AgentAnswer answer;
    const int r = Exchange(t, session.urlId, body, answer);
    if (r != 1) return r;
    // The id goes into every later URL: it must be whole and URL-safe.
    const std::optional<std::string> sid = FindAnswerField(answer.view(), "sid2");
    // The size must be below kTextSize so the copy with its NUL fits the field.
    if (!sid || sid->empty() || sid->size() >= AgentSession::kTextSize || !IsUrlSafeId(*sid)) {
        throw static_cast<int>(rc::RC_NO_SESSION_ID);
    }
    std::memcpy(session.sessionId, sid->c_str(), sid->size() + 1);
    return r;
}

}  // namespace

int RequestLogin1(AgentTransport& t, AgentSession& session, int user, std::string_view pin) {
    return LoginAs(t, session, user, pin, "LOGIN1");
}

int RequestLogin(AgentTransport& t, AgentSession& session, int user, std::string_view pin) {
    return LoginAs(t, session, user, pin, "LOGIN");
}

int RequestLogout(AgentTransport& t, const char* sessionId) {
    AgentAnswer answer;
    // The data item is required (a missing one throws 609), but its value is not used; the logout
    // GET is sent only after it.
    const int r = Exchange(t, sessionId, "id=GET_SID_URL_ID&urlnum=0", answer);
    if (r != 1) return r;
    RequiredField(answer, "data");
    if (t.SendLogout() != 1) throw static_cast<int>(rc::RC_LOGOUT_FAILED);
    // Waits two seconds after a successful logout before returning.
    t.Pause(std::chrono::milliseconds(2000));
    return r;
}

int RequestSysInfoConfig(AgentTransport& t, const char* urlId, std::string* text) {
    AgentAnswer answer;
    const int r = Exchange(t, urlId, "id=GET_SYS_INFO_ID", answer);
    if (r != 1) return r;
    *text = RequiredField(answer, "devcfg");
    return r;
}

// Sends the same request as RequestSysInfoConfig but collects up to five items as name="value"
// joined by '&', such as devcfg="x"&serial="y". Missing items are skipped, and text is appended
// to, not cleared.
int RequestSysInfo(AgentTransport& t, const char* urlId, std::string* text) {
    AgentAnswer answer;
    const int r = Exchange(t, urlId, "id=GET_SYS_INFO_ID", answer);
    if (r != 1) return r;
    for (const char* name : {"devcfg", "rnginitdate", "serial", "curuser", "buildid"}) {
        const std::optional<std::string> value = FindAnswerField(answer.view(), name);
        if (!value) continue;
        if (std::strcmp(name, "devcfg") != 0) text->append("&");
        text->append(name).append("=\"").append(*value).append("\"");
    }
    return r;
}

int RequestBusinessSystems(AgentTransport& t, const char* sessionId, std::string* list) {
    AgentAnswer answer;
    // Only this request passes an extra header, which declares the body's content type.
    const int r = Exchange(t, sessionId, "id=GET_BS_LIST", answer, "Content-Type: text/html; charset=windows-1251");
    if (r != 1) return r;
    *list = BusinessSystemList(answer.view());
    return r;
}

int RequestSetBusinessSystem(AgentTransport& t, const char* sessionId, int bsid) {
    AgentAnswer answer;
    // The retcode is the result; no answer item is read.
    return Exchange(t, sessionId, "id=SET_BS_USE&bsid=" + std::to_string(bsid), answer);
}

}  // namespace agent

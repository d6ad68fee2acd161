// Certificates the agent holds: the id list, one certificate, a search.
#include "component/ResultCode.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/RequestExchange.h"

namespace agent {

int RequestObjectList(AgentTransport& t, const char* sessionId, std::vector<std::string>* ids) {
    AgentAnswer answer;
    // Any retcode other than 1 is handed back unchanged, and nothing is added to ids.
    const int r = Exchange(t, sessionId, "id=GET_OBJ_LIST_ID&obj_type=0", answer);
    if (r != 1) return r;
    const std::string data = RequiredField(answer, "data");
    std::string_view rest = data;
    // The data value is split at ';': "a;;b;" adds "a" and "b", and empty pieces are skipped. Ids
    // are appended after any the vector already holds.
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        const std::string_view piece = rest.substr(0, semi);
        if (!piece.empty()) ids->emplace_back(piece);
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
    }
    return r;
}

int RequestObjectCertificate(AgentTransport& t, const char* sessionId, std::string_view objId, char* buffer,
                             std::uint64_t* size) {
    // A rejected id returns before anything is sent.
    if (!IsFormSafe(objId)) return rc::RC_INVALID_ARGUMENT;
    std::string body = "id=GET_OBJ_CERT_D_ID&obj_id=";
    body.append(objId);
    AgentAnswer answer;
    const int r = Exchange(t, sessionId, body, answer);
    if (r != 1) return r;
    // CopyToBuffer answers 49 when the value and its NUL exceed *size.
    return CopyToBuffer(RequiredField(answer, "data"), buffer, size);
}

int RequestFindCertificate(AgentTransport& t, const char* sessionId, const CertificateSearch& search,
                           std::string* text) {
    // Only the search fields that hold a value go into the body, in this fixed order. The first
    // unsafe one ends the call with nothing sent.
    const std::pair<const char*, const std::optional<std::string_view>*> fields[] = {
        {"&serial=", &search.serial}, {"&c=", &search.c},   {"&st=", &search.st},
        {"&l=", &search.l},           {"&org=", &search.org}, {"&ou=", &search.ou},
        {"&cn=", &search.cn},         {"&ea=", &search.ea},   {"&ok=", &search.ok}};
    std::string body = "id=GET_CERT_ID";
    for (const auto& [name, value] : fields) {
        if (!*value) continue;
        if (!IsFormSafe(**value)) return rc::RC_INVALID_ARGUMENT;
        body.append(name).append(**value);
    }
    // Always the last item, after the chosen fields.
    body.append("&charset=3");
    AgentAnswer answer;
    const int r = Exchange(t, sessionId, body, answer);
    if (r != 1) return r;
    *text = RequiredField(answer, "data");
    return r;
}

}  // namespace agent

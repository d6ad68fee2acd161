#pragma once

// The agent's requests, one function per request form. Each posts one form
// body through the transport and answers the agent's retcode (1 success,
// -1 an answer without retcode), 49 where a caller's buffer is too small or
// the answer does not fit the answer buffer, or 32 for a text value that
// would break the form body ('&', CR, LF or NUL), in which case nothing is
// sent. An answer with a status other than 200 throws the int 39321 plus
// the current socket error; a successful answer without a needed item
// throws 609 (603 for the login's session id). Outputs are written only on
// success.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/agent/AgentSession.h"
#include "component/agent/AgentTransport.h"

namespace agent {

// A context handle: at most 8 characters and a NUL.
constexpr std::size_t kContextHandleSize = 9;

// Login at the url id; on success the answer's session id becomes
// session.sessionId. A session id that is empty, longer than 34 characters
// or not URL-safe throws 603.
int RequestLogin1(AgentTransport& t, AgentSession& session, int user, std::string_view pin);
int RequestLogin(AgentTransport& t, AgentSession& session, int user, std::string_view pin);

// Asks the agent for the logout step, then logs out and pauses 2 s. A logout
// the agent does not answer with 200 throws 610.
int RequestLogout(AgentTransport& t, const char* sessionId);

// devcfg replaces *text.
int RequestSysInfoConfig(AgentTransport& t, const char* urlId, std::string* text);
// The device items present, in the answer's own form, are appended to *text.
int RequestSysInfo(AgentTransport& t, const char* urlId, std::string* text);

// The "Business Systems {...}" list replaces *list.
int RequestBusinessSystems(AgentTransport& t, const char* sessionId, std::string* list);
int RequestSetBusinessSystem(AgentTransport& t, const char* sessionId, int bsid);

int RequestInitSign(AgentTransport& t, const char* sessionId);
int RequestSetSignData(AgentTransport& t, const char* sessionId, std::string_view data, int blocknum);
int RequestCalcSign(AgentTransport& t, const char* sessionId, std::string_view objId);
// `size`: the buffer's size in, the value's length + 1 out.
int RequestGetSignData(AgentTransport& t, const char* sessionId, char* buffer, std::uint64_t* size);

int RequestInitSignH(AgentTransport& t, const char* sessionId, int datasize, int hascert, int hasdata, int mode,
                     std::string_view objId, char* contextHandle);
int RequestSetSignDataH(AgentTransport& t, const char* sessionId, std::string_view data, int blocknum,
                        const char* contextHandle);
int RequestCalcSignH(AgentTransport& t, const char* sessionId, const char* contextHandle,
                     std::optional<std::string_view> objId);
int RequestContextInfoH(AgentTransport& t, const char* sessionId, const char* contextHandle, int* status);
int RequestGetSignCmsH(AgentTransport& t, const char* sessionId, const char* contextHandle, char* head,
                       std::uint64_t* headSize, char* suffix, std::uint64_t* suffixSize);

int RequestInitCheck(AgentTransport& t, const char* sessionId);
int RequestSetCheckData(AgentTransport& t, const char* sessionId, std::string_view data, int blocknum);
int RequestCheckSign(AgentTransport& t, const char* sessionId, std::string_view certData, std::string_view signData);

int RequestInitCheckH(AgentTransport& t, const char* sessionId, int mode, std::string_view cmsData,
                      std::optional<std::string_view> certData, char* contextHandle);
int RequestSetCheckDataH(AgentTransport& t, const char* sessionId, std::string_view data, int blocknum,
                         const char* contextHandle);
int RequestCheckSignH(AgentTransport& t, const char* sessionId, const char* contextHandle,
                      std::optional<std::string_view> certData);

int RequestContextInfo(AgentTransport& t, const char* sessionId, int* status);

// The ids of the data item, split at ';', are appended to *ids.
int RequestObjectList(AgentTransport& t, const char* sessionId, std::vector<std::string>* ids);
int RequestObjectCertificate(AgentTransport& t, const char* sessionId, std::string_view objId, char* buffer,
                             std::uint64_t* size);

// The search fields, each sent only when present.
struct CertificateSearch {
    std::optional<std::string_view> serial, c, st, l, org, ou, cn, ea, ok;
};
int RequestFindCertificate(AgentTransport& t, const char* sessionId, const CertificateSearch& search,
                           std::string* text);

}  // namespace agent

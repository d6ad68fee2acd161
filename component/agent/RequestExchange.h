#pragma once

// What every agent request does: post the body, throw on a status other
// than 200, read the retcode; and the item rules they share.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "component/agent/AgentTransport.h"
#include "component/agent/AnswerFields.h"

namespace agent {

struct AgentAnswer {
    char text[kAnswerLimit];
    std::string_view view() const { return std::string_view(text); }  // up to the first NUL
};

// Posts `body`; a status other than 200 throws 39321 + the socket error.
// Answers the retcode (-1 without one), or 49 when the answer did not fit.
int Exchange(AgentTransport& t, const char* pathElement, std::string_view body, AgentAnswer& answer,
             const char* extraHeader = nullptr);

// Exchange for a request that opens a context at the agent: after a
// retcode of 1 the answer's ctx_handle, cut to kContextHandleLimit
// characters (a missing one throws 609), is copied with its NUL into
// `contextHandle`.
int ExchangeForContext(AgentTransport& t, const char* sessionId, std::string_view body, char* contextHandle);

// The item's value; a missing item throws 609.
std::string RequiredField(const AgentAnswer& answer, std::string_view name, std::size_t limit = kValueLimit);

// Values go into form bodies unencoded, as the agent reads them: one that
// holds '&', CR, LF or NUL would add or end items.
bool IsFormSafe(std::string_view value);
bool AllFormSafe(std::initializer_list<std::string_view> values);

// Ids that go into the agent's URL path: letters, digits, '-', '.', '_', '~'.
bool IsUrlSafeId(std::string_view id);

// Copies a value with its NUL when it fits `*size` bytes, and sets *size to
// its length + 1; answers 49 and writes nothing otherwise.
int CopyToBuffer(const std::string& value, char* buffer, std::uint64_t* size);

}  // namespace agent

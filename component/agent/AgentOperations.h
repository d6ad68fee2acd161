#pragma once

// The agent's multi-request sequences: login by agent version, device
// information, business-system choice, and signing or verifying data sent
// in numbered 4096-byte blocks between an initialising and a concluding
// request. Each answers 1, or the first answer that is not 1; codes that the
// requests or the URL file search throw pass through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "component/agent/AgentDiscovery.h"
#include "component/agent/AgentSession.h"
#include "component/agent/AgentTransport.h"

namespace agent {

// The ways the operations reach the agent.
struct AgentLink {
    AgentTransport& transport;
    UrlFileSystem& files;
};

// Shorter base64 texts go as one block, re-encoded; longer ones in blocks
// of this many decoded bytes.
constexpr std::size_t kSingleBlockTextLimit = 6145;
constexpr std::size_t kDataBlockSize = 4096;
constexpr int kStatusPollMilliseconds = 500;

// LOGIN for an agent of version 500 or more, LOGIN1 otherwise.
int AgentLogin(AgentLink& link, AgentSession& session, int user, std::string_view pin);
int AgentDeviceParams(AgentLink& link, AgentSession& session, std::string* devcfg);
int AgentFullDeviceInfo(AgentLink& link, AgentSession& session, std::string* text);
int AgentSelectBusinessSystem(AgentLink& link, AgentSession& session, int bsid);

// Signs and waits for the signature, polling the status every 500 ms while
// the agent reports READY, ACTIVE or WAITING. REJECTED or a status of no
// known meaning ends it with 0 and the signature is not fetched. 49 when
// the signature does not fit `*size` bytes.
int AgentSignBuffer(AgentLink& link, AgentSession& session, std::string_view objId, std::string_view data,
                    char* signature, std::uint64_t* size);
int AgentSignBufferAsync(AgentLink& link, AgentSession& session, std::string_view objId, std::string_view data);
// `contextHandle` (9 bytes) receives the agent's handle of the CMS context.
int AgentSignBufferCms(AgentLink& link, AgentSession& session, std::string_view objId, int hascert, int hasdata,
                       int mode, std::string_view data, int datasize, char* contextHandle);
// 1 means the signature is valid. The signature and CMS texts are the
// script's base64 and go without their line breaks (Base64WithoutLineBreaks);
// the certificate comes already encoded by the method. A signature or
// certificate that would break the form body (CR, LF, '&', NUL) gives 32
// before anything is sent.
int AgentCheckBuffer(AgentLink& link, AgentSession& session, std::string_view data, std::string_view signature,
                     std::string_view certificate);
int AgentCheckBufferCms(AgentLink& link, AgentSession& session, std::string_view data, int mode,
                        std::string_view cms, std::optional<std::string_view> certificate);

}  // namespace agent

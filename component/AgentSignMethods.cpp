// Signing through the agent: plain, asynchronous and CMS, and fetching the
// results (methods 15 to 20).
#include <cstring>
#include <string>
#include <vector>

#include "component/AgentLink.h"
#include "component/AgentMethodResult.h"
#include "component/AgentMethods.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/DataBlocks.h"
#include "component/agent/DeviceConfig.h"
#include "component/agent/NumberText.h"

namespace component {
namespace {

// The buffer the agent fills with one signature. The CMS head and suffix get a 16384-byte buffer
// each.
constexpr std::size_t kSignatureBufferSize = 8192;
constexpr std::size_t kCmsPartBufferSize = 16384;
// kNoStatus is reported when no status was read. kComplete is the only status that fetches a
// signature, and kWaiting is the only read status that keeps CMS data.
constexpr int kNoStatus = 4;
constexpr int kComplete = 2;
constexpr int kWaiting = 3;

// Shared by methods 18 and 19. It reads the context status and, only when that is kComplete,
// fetches the signature in the same guarded region, so a failure of either ends the region.
bool GetSignedData(MethodCall& call, bool asWord) {
    std::vector<char> signature(kSignatureBufferSize, '\0');
    std::uint64_t size = signature.size();
    int status = kNoStatus;
    const auto answer = call.guarded([&] {
        agent::AgentTransport& t = MethodAgentLink().transport;
        const char* sessionId = call.agentSession().sessionId;
        int r = agent::RequestContextInfo(t, sessionId, &status);
        if (r == 1 && status == kComplete) r = agent::RequestGetSignData(t, sessionId, signature.data(), &size);
        return r;
    });
    // When the guarded region did not return, whatever status was read is discarded and kNoStatus
    // is reported.
    if (!answer) status = kNoStatus;
    // Method 19 reports the status as a word, method 18 as its number.
    if (asWord) {
        call.writeText(0, agent::SignatureStatusWord(status));
    } else {
        call.writeInt(0, status);
    }
    // Only answer 1 with kComplete gives RC_OK. Any other status writes "NONE" and maps the
    // answer, so a status that was read fine but is not complete maps answer 1.
    if (answer == 1 && status == kComplete) {
        call.writeText(1, signature.data());
        return call.finish(rc::RC_OK);
    }
    call.writeText(1, "NONE");
    return call.finish(MappedResult(call, answer));
}

}  // namespace

bool SignBufferMethod(MethodCall& call) {
    std::vector<char> signature(kSignatureBufferSize, '\0');
    std::uint64_t size = signature.size();
    const auto answer = call.guarded([&] {
        // Text argument 1 is passed before argument 0, and the signature reaches argument 2 only
        // on answer 1.
        return agent::AgentSignBuffer(MethodAgentLink(), call.agentSession(), call.text(1), call.text(0),
                                      signature.data(), &size);
    });
    if (answer == 1) call.writeText(2, signature.data());
    return call.finish(MappedResult(call, answer));
}

bool SignBufferExMethod(MethodCall& call) {
    // This only asks the agent to start signing; no output argument is written here.
    const auto answer = call.guarded([&] {
        return agent::AgentSignBufferAsync(MethodAgentLink(), call.agentSession(), call.text(1), call.text(0));
    });
    return call.finish(MappedResult(call, answer));
}

// The data text was kept in the CMS state as soon as it was read.
bool SignBufferCmsMethod(MethodCall& call) {
    // The CMS state lives across calls. Its handle is zeroed before the agent fills it anew for
    // this signing.
    CmsSignState& state = call.cmsSignState();
    const int hascert = agent::AtoiInt32(call.text(2));
    // GetSignedDataCms decodes the kept data only when hasData, as parsed here, is 1.
    state.hasData = agent::AtoiInt32(call.text(3));
    const int mode = agent::AtoiInt32(call.text(4));
    std::memset(state.contextHandle, 0, sizeof state.contextHandle);

    // The agent is told the decoded size up front.
    int datasize = 0;
    {
        std::vector<unsigned char> bytes;
        // Undecodable base64 is not an error here: datasize stays 0 and the agent still gets the
        // raw text. Any other decode failure ends the call.
        const int code = agent::DecodeAll(call.text(0), &bytes);
        if (code == rc::RC_OK) {
            // For example, a 4-character text without padding decodes to 3 bytes, so datasize is
            // 3.
            datasize = static_cast<int>(bytes.size());
        } else if (code != rc::RC_BASE64_BAD_INPUT) {
            return call.finish(code);
        }
    }
    const auto answer = call.guarded([&] {
        return agent::AgentSignBufferCms(MethodAgentLink(), call.agentSession(), call.text(1), hascert,
                                         state.hasData, mode, call.text(0), datasize, state.contextHandle);
    });
    return call.finish(MappedResult(call, answer));
}

bool GetSignedDataMethod(MethodCall& call) { return GetSignedData(call, false); }

bool GetSignedDataExMethod(MethodCall& call) { return GetSignedData(call, true); }

bool GetSignedDataCmsMethod(MethodCall& call) {
    CmsSignState& state = call.cmsSignState();
    // Without kept data from an earlier CMS signing, the call is refused at once.
    if (!state.holdsData()) return call.finish(rc::RC_INVALID_ARGUMENT);

    std::vector<char> head(kCmsPartBufferSize, '\0');
    std::vector<char> suffix(kCmsPartBufferSize, '\0');
    std::uint64_t headSize = head.size();
    std::uint64_t suffixSize = suffix.size();
    int status = kNoStatus;
    bool statusRead = false;
    const auto answer = call.guarded([&] {
        agent::AgentTransport& t = MethodAgentLink().transport;
        const char* sessionId = call.agentSession().sessionId;
        // The handle kept by SignBufferCms selects the context. statusRead records only that the
        // status reply succeeded, apart from the fetch that may follow.
        int r = agent::RequestContextInfoH(t, sessionId, state.contextHandle, &status);
        statusRead = r == 1;
        if (r == 1 && status == kComplete) {
            r = agent::RequestGetSignCmsH(t, sessionId, state.contextHandle, head.data(), &headSize, suffix.data(),
                                          &suffixSize);
        }
        return r;
    });
    // For example, a read status of kWaiting keeps the data, while kComplete or any other read
    // status drops it, even if the fetch or decoding then fails.
    if (!answer) status = kNoStatus;
    // The data is kept for a later call while the agent is still waiting,
    // and when the agent never told its status.
    const bool dropData = statusRead && status != kWaiting;

    call.writeText(0, agent::SignatureStatusWord(status));
    rc::ResultCode result;
    if (answer != 1 || status != kComplete) {
        call.writeText(1, "NONE");
        result = MappedResult(call, answer);
    } else {
        std::vector<unsigned char> headBytes, dataBytes, suffixBytes;
        // The message is built as head, then the kept data's decoded bytes when hasData is 1, then
        // suffix, and is re-encoded as base64. The first code that is not RC_OK stops the steps
        // and becomes the result.
        int code = agent::DecodeAll(head.data(), &headBytes);
        if (code == rc::RC_OK) code = agent::DecodeAll(suffix.data(), &suffixBytes);
        if (code == rc::RC_OK && state.hasData == 1) code = agent::DecodeAll(state.data, &dataBytes);
        if (code == rc::RC_OK) {
            headBytes.insert(headBytes.end(), dataBytes.begin(), dataBytes.end());
            headBytes.insert(headBytes.end(), suffixBytes.begin(), suffixBytes.end());
            std::string cms;
            code = agent::EncodeAll(headBytes.data(), headBytes.size(), &cms);
            if (code == rc::RC_OK && cms.empty()) {
                // A message of no bytes at all is no CMS message.
                call.writeText(1, "NONE");
                code = rc::RC_FAILED;
            } else if (code == rc::RC_OK) {
                call.writeText(1, cms);
            }
        }
        result = code;
    }
    // The data is dropped only here, after state.data has been decoded above.
    if (dropData) state.dropData();
    return call.finish(result);
}

}  // namespace component

/*
 * Builds the agent's multi-request operations out of single requests. The device operations locate
 * the URL file first; the signing and checking ones use the session id from an earlier login. Each
 * operation sends an initialising request, then the data in numbered blocks, then a concluding
 * request, and stops at the first answer that is not 1. Int codes thrown by the file search or by
 * the requests are not caught here.
 */
#include "component/agent/AgentOperations.h"

#include <vector>

#include "component/ResultCode.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/Base64Text.h"
#include "component/agent/DataBlocks.h"
#include "component/agent/DeviceConfig.h"
#include "component/agent/FormUrlEncode.h"
#include "component/agent/RequestExchange.h"

namespace agent {
namespace {

std::string FormEncoded(std::string_view text) {
    // There is room for every byte to become three characters plus a terminator. The string is
    // then cut to the length FormUrlEncode answers.
    std::string out(3 * text.size() + 1, '\0');
    out.resize(static_cast<std::size_t>(FormUrlEncode(
        &out[0], reinterpret_cast<const unsigned char*>(text.data()), static_cast<std::int32_t>(text.size()))));
    return out;
}

// Statuses after which the context may still reach COMPLETE.
bool StillWorking(int status) { return status == 0 || status == 1 || status == 3; }

}  // namespace

int AgentLogin(AgentLink& link, AgentSession& session, int user, std::string_view pin) {
    if (!IsFormSafe(pin)) return rc::RC_INVALID_ARGUMENT;
    // The return value is not needed. A missing file or id throws, and on return session.urlId
    // holds the id the following requests use.
    LocateAgentUrlFile(link.files, session);
    std::string devcfg;
    const int r = RequestSysInfoConfig(link.transport, session.urlId, &devcfg);
    // LOGIN1 is used both when the configuration request answers anything other than 1 and when
    // the version is under 500.
    if (r == 1 && ParseAgentVersion(devcfg) >= 500) return RequestLogin(link.transport, session, user, pin);
    return RequestLogin1(link.transport, session, user, pin);
}

int AgentDeviceParams(AgentLink& link, AgentSession& session, std::string* devcfg) {
    LocateAgentUrlFile(link.files, session);
    return RequestSysInfoConfig(link.transport, session.urlId, devcfg);
}

int AgentFullDeviceInfo(AgentLink& link, AgentSession& session, std::string* text) {
    LocateAgentUrlFile(link.files, session);
    return RequestSysInfo(link.transport, session.urlId, text);
}

int AgentSelectBusinessSystem(AgentLink& link, AgentSession& session, int bsid) {
    std::string list;
    // The setting request is sent only after the list request answers 1. Any other answer from the
    // list request is returned as it is.
    const int r = RequestBusinessSystems(link.transport, session.sessionId, &list);
    if (r != 1) return r;
    return RequestSetBusinessSystem(link.transport, session.sessionId, bsid);
}

int AgentSignBufferAsync(AgentLink& link, AgentSession& session, std::string_view objId, std::string_view data) {
    if (!IsFormSafe(objId)) return rc::RC_INVALID_ARGUMENT;
    AgentTransport& t = link.transport;
    int r = RequestInitSign(t, session.sessionId);
    if (r != 1) return r;
    // Each block is posted with its number through the callback. A result other than 1 ends the
    // operation before the concluding request.
    r = SendDataBlocks(data, false, [&](std::string_view block, int number) {
        return RequestSetSignData(t, session.sessionId, block, number);
    });
    if (r != 1) return r;
    return RequestCalcSign(t, session.sessionId, objId);
}

int AgentSignBuffer(AgentLink& link, AgentSession& session, std::string_view objId, std::string_view data,
                    char* signature, std::uint64_t* size) {
    const int r = AgentSignBufferAsync(link, session, objId, data);
    if (r != 1) return r;
    // Each round waits 500 ms before it asks for the status. The loop ends only on status 2, on a
    // failed status request, or on a status that is not a working one.
    for (;;) {
        link.transport.Pause(std::chrono::milliseconds(kStatusPollMilliseconds));
        int status = 4;
        // A status request the agent refuses still leads to the signature request.
        if (RequestContextInfo(link.transport, session.sessionId, &status) != 1 || status == 2) break;
        // REJECTED, or a status of no known meaning, will not become COMPLETE.
        if (!StillWorking(status)) return 0;
    }
    return RequestGetSignData(link.transport, session.sessionId, signature, size);
}

int AgentSignBufferCms(AgentLink& link, AgentSession& session, std::string_view objId, int hascert, int hasdata,
                       int mode, std::string_view data, int datasize, char* contextHandle) {
    AgentTransport& t = link.transport;
    // The init request fills contextHandle, which every block request and the concluding request
    // carry, so it has to come first.
    int r = RequestInitSignH(t, session.sessionId, datasize, hascert, hasdata, mode, objId, contextHandle);
    if (r != 1) return r;
    r = SendDataBlocks(data, true, [&](std::string_view block, int number) {
        return RequestSetSignDataH(t, session.sessionId, block, number, contextHandle);
    });
    if (r != 1) return r;
    return RequestCalcSignH(t, session.sessionId, contextHandle, objId);
}

int AgentCheckBuffer(AgentLink& link, AgentSession& session, std::string_view data, std::string_view signature,
                     std::string_view certificate) {
    // Line breaks are removed before the form-safety check, so a base64 signature wrapped with CR
    // LF still passes. The certificate is checked exactly as given.
    const std::string signatureText = Base64WithoutLineBreaks(signature);
    if (!AllFormSafe({signatureText, certificate})) return rc::RC_INVALID_ARGUMENT;
    AgentTransport& t = link.transport;
    int r = RequestInitCheck(t, session.sessionId);
    if (r != 1) return r;
    r = SendDataBlocks(data, false, [&](std::string_view block, int number) {
        return RequestSetCheckData(t, session.sessionId, block, number);
    });
    if (r != 1) return r;
    return RequestCheckSign(t, session.sessionId, certificate, signatureText);
}

int AgentCheckBufferCms(AgentLink& link, AgentSession& session, std::string_view data, int mode,
                        std::string_view cms, std::optional<std::string_view> certificate) {
    if (certificate && !IsFormSafe(*certificate)) return rc::RC_INVALID_ARGUMENT;
    AgentTransport& t = link.transport;
    // The CMS text is stripped of line breaks and then form-encoded. The certificate is only
    // form-encoded, and only when one is given.
    const std::string cmsEncoded = FormEncoded(Base64WithoutLineBreaks(cms));
    std::optional<std::string> certEncoded;
    if (certificate) certEncoded = FormEncoded(*certificate);
    char contextHandle[kContextHandleSize] = {};
    int r = RequestInitCheckH(t, session.sessionId, mode, cmsEncoded,
                              certEncoded ? std::optional<std::string_view>(*certEncoded) : std::nullopt,
                              contextHandle);
    if (r != 1) return r;
    r = SendDataBlocks(data, true, [&](std::string_view block, int number) {
        return RequestSetCheckDataH(t, session.sessionId, block, number, contextHandle);
    });
    if (r != 1) return r;
    // The concluding request takes the certificate as the caller passed it, not the encoded copy
    // that went with the init request.
    return RequestCheckSignH(t, session.sessionId, contextHandle, certificate);
}

}  // namespace agent

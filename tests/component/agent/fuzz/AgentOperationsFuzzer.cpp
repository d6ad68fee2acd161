// The agent's multi-request operations reading a scripted series of answers
// (the input split at each byte 0x01): login by version, the device text and
// its version mark, business systems, and signing and verifying with status
// polling. Whatever the agent answers, each operation ends, keeps the
// session texts and context handles terminated, and writes no output beyond
// the size it was given.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "component/agent/AgentOperations.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/DeviceConfig.h"
#include "tests/component/agent/FakeAgentTransport.h"

namespace {

class UrlFile : public agent::UrlFileSystem {
public:
    bool Exists(const std::wstring& path) override { return path == L"C:\\Quorvane.url"; }
    std::optional<std::string> ReadText(const std::wstring&) override {
        return std::string("[InternetShortcut]\nURL=http://localhost:28016/kalvorlocal/kalv-7f3a9c/\n");
    }
};

bool Terminated(const char* text, std::size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// Runs one operation; the codes it throws are outcomes like its answers.
template <typename Operation>
void Run(Operation operation) {
    try {
        operation();
    } catch (int) {
    } catch (const char*) {
    } catch (const std::invalid_argument&) {  // a version mark without digits
    } catch (const std::out_of_range&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    agenttest::FakeAgentTransport t;
    t.fallback = "retcode=\"0\"";  // when the script runs out, every operation ends
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0;;) {
        const std::size_t end = input.find('\x01', at);
        t.answers.push_back(input.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    UrlFile files;
    agent::AgentLink link{t, files};
    agent::AgentSession session{};

    Run([&] { agent::AgentLogin(link, session, 1, "1234"); });
    if (!Terminated(session.urlId, sizeof session.urlId) || !Terminated(session.sessionId, sizeof session.sessionId))
        std::abort();
    std::string devcfg;
    Run([&] {
        if (agent::AgentDeviceParams(link, session, &devcfg) == 1) {
            const agent::DeviceMark mark = agent::ParseDeviceMark(devcfg);
            if (mark.digits.size() > devcfg.size()) std::abort();
            agent::DeviceKindWord(mark.kind);
            agent::ParseAgentVersion(devcfg);
        }
    });
    std::string text;
    Run([&] { agent::AgentFullDeviceInfo(link, session, &text); });
    Run([&] { agent::AgentSelectBusinessSystem(link, session, 2); });

    char signature[64];
    std::uint64_t signatureSize = sizeof signature;
    Run([&] {
        if (agent::AgentSignBuffer(link, session, "cert-1", "QUJD", signature, &signatureSize) == 1 &&
            (signatureSize == 0 || signatureSize > sizeof signature || signature[signatureSize - 1] != '\0')) {
            std::abort();
        }
    });
    char context[agent::kContextHandleSize];
    std::memset(context, 'x', sizeof context);
    Run([&] {
        if (agent::AgentSignBufferCms(link, session, "cert-1", 1, 1, 0, "QUJDRA==", 4, context) == 1 &&
            !Terminated(context, sizeof context)) {
            std::abort();
        }
    });
    int status = 4;
    Run([&] { agent::RequestContextInfoH(t, session.sessionId, "c1", &status); });
    char head[32], suffix[32];
    std::uint64_t headSize = sizeof head, suffixSize = sizeof suffix;
    Run([&] {
        if (agent::RequestGetSignCmsH(t, session.sessionId, "c1", head, &headSize, suffix, &suffixSize) == 1 &&
            (!Terminated(head, sizeof head) || !Terminated(suffix, sizeof suffix))) {
            std::abort();
        }
    });
    Run([&] { agent::AgentCheckBuffer(link, session, "QUJD", "U0lH", "Q0VSVA=="); });
    Run([&] { agent::AgentCheckBufferCms(link, session, "QUJD", 0, "Q01T", std::string_view("Q0VSVA==")); });
    std::vector<std::string> ids;
    Run([&] { agent::RequestObjectList(t, session.sessionId, &ids); });
    char certificate[128];
    std::uint64_t certificateSize = sizeof certificate;
    Run([&] {
        if (agent::RequestObjectCertificate(t, session.sessionId, "cert-1", certificate, &certificateSize) == 1 &&
            (certificateSize > sizeof certificate || certificate[certificateSize - 1] != '\0')) {
            std::abort();
        }
    });
    Run([&] { agent::RequestFindCertificate(t, session.sessionId, {}, &text); });
    return 0;
}

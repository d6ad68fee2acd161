// Signs N MiB through SignBufferKalvorine (CallAsFunc of the component) or
// through a bare client that posts the same request sequence, against an
// agent emulator already listening on 127.0.0.1:28016 (run-sign-benchmark.sh
// starts one). Prints the time per block and the growth of the working set at its peak
// during the call (sampled every millisecond).
//   agent_sign_benchmark <MiB> component|bare
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "component/MemberNames.h"
#include "component/Wait.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/DataBlocks.h"
#include "component/agent/WinsockAgentTransport.h"
#include "tests/component/ComponentFixture.h"
#include "tests/component/TestHost.h"

namespace {

std::size_t WorkingSet() {
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c.WorkingSetSize;
}

// The process's own peak counter covers its whole life (and Wine cannot
// reset it): a thread samples the working set during the measured call.
class PeakSampler {
public:
    PeakSampler() : peak_(WorkingSet()), thread_([this] {
        while (!stop_) {
            const std::size_t now = WorkingSet();
            if (now > peak_) peak_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }) {}
    // The baseline, once the sampler itself is running.
    std::size_t Begin() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        peak_ = WorkingSet();
        return peak_;
    }
    std::size_t Stop() {
        stop_ = true;
        thread_.join();
        return std::max<std::size_t>(peak_, WorkingSet());
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> peak_;
    std::thread thread_;
};

// One POST on its own connection, the answer read to the close.
std::string Post(const std::string& path, const std::string& body) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(28016);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::fprintf(stderr, "no agent on 127.0.0.1:28016\n");
        std::exit(1);
    }
    const std::string request = "POST " + path + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    for (std::size_t at = 0; at < request.size();) {
        const int n = send(s, request.data() + at, static_cast<int>(request.size() - at), 0);
        if (n <= 0) std::exit(1);
        at += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    int n;
    while ((n = recv(s, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, n);
    closesocket(s);
    return answer;
}

std::string Login() {
    agent::WinsockAgentTransport t;
    agent::AgentSession session{};
    std::strcpy(session.urlId, "kalv-7f3a9c");
    if (agent::RequestLogin(t, session, 1, "1234") != 1) {
        std::fprintf(stderr, "login failed\n");
        std::exit(1);
    }
    return session.sessionId;
}

std::size_t Bare(const std::string& sessionId, const std::vector<unsigned char>& data) {
    const std::string path = "/kalvorlocal/" + sessionId + "/";
    Post(path, "id=INIT_SIGN_ID");
    std::size_t blocks = 0;
    for (std::size_t o = 0; o < data.size(); o += 4096, ++blocks) {
        std::string text;
        agent::EncodeAll(data.data() + o, std::min<std::size_t>(4096, data.size() - o), &text);
        Post(path, "data=" + text + "&blocknum=" + std::to_string(blocks + 1) + "&id=SET_SIGN_DATA_ID");
    }
    Post(path, "obj_id=cert-1&id=CALC_SIGN_ID");
    Post(path, "id=GET_CTX_INFO_ID");
    if (Post(path, "id=GET_SIGN_D_ID").find("retcode=\"1\"") == std::string::npos) std::exit(1);
    return blocks;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: agent_sign_benchmark <MiB> component|bare\n");
        return 2;
    }
    const std::size_t size = std::strtoul(argv[1], nullptr, 10) << 20;
    const bool component = std::strcmp(argv[2], "component") == 0;
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    std::vector<unsigned char> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i * 131 + (i >> 12));
    std::string text;
    agent::EncodeAll(data.data(), data.size(), &text);
    const std::string sessionId = Login();

    testhost::TestHost host;
    testhost::ObjectPtr object = testhost::MakeConnectedObject(host);
    std::strcpy(object->agentSession().sessionId, sessionId.c_str());
    component::SetWaitHandler([](unsigned) {});  // the agent completes at once; no 500 ms poll
    testhost::ParamList params;
    params.addPstr(text).addPstr("cert-1").addEmpty();
    std::vector<unsigned char> bareData;
    if (!component) bareData = data;
    std::vector<unsigned char>().swap(data);

    // A first small call of each kind takes the one-time costs (libraries
    // and state Wine sets up on first use) out of the measurement.
    testhost::ParamList warmUp;
    warmUp.addPstr("QUJD").addPstr("cert-1").addEmpty();
    if (component) {
        tVariant result{};
        object->CallAsFunc(component::kMethodSignBuffer, &result, warmUp.data(), warmUp.size());
        host.release(warmUp[2]);
    } else {
        Bare(sessionId, std::vector<unsigned char>(3, 'x'));
    }
    PeakSampler sampler;
    const std::size_t before = sampler.Begin();
    const auto start = std::chrono::steady_clock::now();
    std::size_t blocks = (size + 4095) / 4096;
    if (component) {
        tVariant result{};
        object->CallAsFunc(component::kMethodSignBuffer, &result, params.data(), params.size());
        if (result.lVal != 0) {
            std::fprintf(stderr, "SignBufferKalvorine gave %d\n", static_cast<int>(result.lVal));
            return 1;
        }
        host.release(params[2]);
    } else {
        blocks = Bare(sessionId, bareData);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::size_t peak = sampler.Stop();
    const double mib = 1024.0 * 1024.0;
    const double growth = static_cast<double>(peak - before);
    std::printf("%-9s %3zu MiB  %6zu blocks  %9.1f ms  %6.3f ms/block  peak memory growth %7.1f MiB (%.2fx data)\n",
                argv[2], size >> 20, blocks, ms, ms / static_cast<double>(blocks), growth / mib,
                growth / static_cast<double>(size));
    return 0;
}

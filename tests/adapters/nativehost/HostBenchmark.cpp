// Round trip of a small call and throughput of a 10 MB chunked answer
// through the Orvashost of its build (x86_64, or the PE32 one under 32-bit
// Wine), next to a bare program of the same build that echoes the same
// frames through the same pipes. Run with scripts/bench-orvashost.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "adapters/nativehost/JsonText.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Reads frames until `atLeast` bytes of text arrived (a chunk series, or the
// echo's pieces).
std::size_t readAnswerBytes(HostProcess& p, std::size_t atLeast) {
    std::size_t got = 0;
    std::string text;
    while (got < atLeast && p.read(text)) got += text.size();
    return got;
}

struct Figures {
    double medianMicros;
    double mbPerSecond;
};

Figures measure(HostProcess& p, const std::string& smallCall, std::size_t smallAnswer, const std::string& bigCall,
                std::size_t bigAnswer) {
    std::vector<double> samples;
    for (int i = 0; i < 2000; ++i) {
        const auto start = Clock::now();
        p.send(smallCall);
        readAnswerBytes(p, smallAnswer);
        samples.push_back(micros(Clock::now() - start));
    }
    std::sort(samples.begin(), samples.end());
    std::vector<double> rates;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        p.send(bigCall);
        const std::size_t got = readAnswerBytes(p, bigAnswer);
        rates.push_back(got / micros(Clock::now() - start));  // bytes per microsecond = MB/s
    }
    std::sort(rates.begin(), rates.end());
    return {samples[samples.size() / 2], rates[rates.size() / 2]};
}

}  // namespace

int main() {
    const std::string smallCall = R"({"type":2,"cls_id":0,"method":"setLocale","params":["ru_RU"],"query_id":1})";
    Json::Value big(Json::objectValue);
    big["type"] = 2;
    big["cls_id"] = 0;
    big["method"] = "init";
    big["params"] = Json::Value(Json::arrayValue);
    big["pad"] = std::string(10 * 1000 * 1000, 'x');
    const std::string bigCall = compactJson(big);

    HostProcess host(L"Orvashost.exe");
    host.send(R"({"type":0})");
    host.read();
    // The sizes of the host's answers, measured once: the small reply, and
    // the raw text of the big one (its chunk frames carry a little more).
    host.send(smallCall);
    const std::size_t smallAnswer = host.read().size();
    const Figures hostFigures = measure(host, smallCall, smallAnswer, bigCall, bigCall.size());

    HostProcess echo(L"frame_echo.exe");
    const Figures echoFigures = measure(echo, smallCall, smallCall.size(), bigCall, bigCall.size());

    std::printf("small call round trip, median of 2000 (us): Orvashost %.0f, bare echo %.0f\n",
                hostFigures.medianMicros, echoFigures.medianMicros);
    std::printf("10 MB answer in chunks, median of 5 (MB/s):  Orvashost %.1f, bare echo %.1f\n",
                hostFigures.mbPerSecond, echoFigures.mbPerSecond);
    return 0;
}

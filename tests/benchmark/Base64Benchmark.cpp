// Base64 throughput of the component's coder (component/agent/Base64.h) and
// of the adapters' coder (adapters/common/BinaryValue.h), each next to
// memcpy of the same bytes in the same run, with the ratio at the end.
// Throughput is counted on the input: raw bytes for encoding, text for
// decoding.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "adapters/common/BinaryValue.h"
#include "component/ResultCode.h"
#include "component/agent/Base64.h"
#include "component/agent/DataBlocks.h"

namespace {

// Times base64 encoding and decoding of one mebibyte of pseudo-random bytes by two coders, each
// test registered next to a memcpy of the same byte count. Raw, ComponentText and AdapterText
// build their data once and share it, and main calls them before any timing, so building is never
// timed. RatioReporter collects each run's bytes-per-second rate, and main prints each pair's
// rates in MB/s with ours divided by memcpy.
constexpr std::size_t kBytes = 1 << 20;

// A xorshift generator with a fixed seed, so every run codes the same bytes; each byte is the top
// eight bits of the state.
std::vector<unsigned char> RawBytes() {
    std::vector<unsigned char> bytes(kBytes);
    std::uint32_t x = 0x9E3779B9u;
    for (unsigned char& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<unsigned char>(x >> 24);
    }
    return bytes;
}

const std::vector<unsigned char>& Raw() {
    static const std::vector<unsigned char> raw = RawBytes();
    return raw;
}

// The component's text has no line breaks; the adapters' has CR LF every 64.
const std::string& ComponentText() {
    static const std::string text = [] {
        std::string t;
        agent::EncodeAll(Raw().data(), Raw().size(), &t);
        return t;
    }();
    return text;
}

const std::string& AdapterText() {
    static const std::string text = base64Encode(Raw().data(), Raw().size());
    return text;
}

// The baseline: DoNotOptimize and ClobberMemory keep the copy from being optimized away, and
// throughput counts the copied bytes.
void Memcpy(benchmark::State& state, std::size_t size) {
    std::vector<char> from(size, 'A'), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void ComponentEncode(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(Raw().size());
    std::int32_t size = 0;
    // A null output asks only for the size; out is made that size once, outside the timed loop.
    agent::EncodeBase64(nullptr, &size, Raw().data(), n);
    std::vector<char> out(static_cast<std::size_t>(size));
    for (auto _ : state) {
        // A fresh room on each pass, since the call takes it by pointer and every call must see
        // the full buffer size.
        std::int32_t room = size;
        if (agent::EncodeBase64(out.data(), &room, Raw().data(), n) != rc::RC_OK) state.SkipWithError("encode");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Raw().size()));
}

// One call into a buffer of the right size.
void ComponentDecode(benchmark::State& state) {
    const std::string& text = ComponentText();
    const auto n = static_cast<std::int32_t>(text.size());
    std::int32_t needed = 0;
    agent::DecodeBase64(nullptr, &needed, text.data(), n);
    std::vector<unsigned char> out(static_cast<std::size_t>(needed));
    for (auto _ : state) {
        std::int32_t size = needed;
        if (agent::DecodeBase64(out.data(), &size, text.data(), n) != rc::RC_OK) state.SkipWithError("decode");
        benchmark::DoNotOptimize(out.data());
    }
    // Checked after the loop, so the comparison is not timed.
    if (std::memcmp(out.data(), Raw().data(), Raw().size()) != 0) state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// As the methods decode (DecodeAll): into a vector made for it.
void ComponentDecodeAll(benchmark::State& state) {
    const std::string& text = ComponentText();
    std::vector<unsigned char> out;
    for (auto _ : state) {
        if (agent::DecodeAll(text, &out) != rc::RC_OK) state.SkipWithError("decode");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void AdapterEncode(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = base64Encode(Raw().data(), Raw().size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Raw().size()));
}

void AdapterDecode(benchmark::State& state) {
    const std::string& text = AdapterText();
    std::string out;
    for (auto _ : state) {
        if (!base64Decode(text.data(), text.size(), out)) state.SkipWithError("decode");
        benchmark::DoNotOptimize(out.data());
    }
    // The length is compared too, since the output string's size comes from the decoder.
    if (out.size() != Raw().size() || std::memcmp(out.data(), Raw().data(), out.size()) != 0) {
        state.SkipWithError("decoded bytes differ");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only plain iteration runs without errors, so aggregate rows such as means cannot
    // overwrite a name; rates are stored in decimal MB/s, bytes per second divided by 1e6.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end()) megabytesPerSecond[run.benchmark_name()] = bytes->second.value / 1e6;
        }
    }
    std::map<std::string, double> megabytesPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
    // baselineBytes is the input that the paired test counts, raw bytes for encoding and text for
    // decoding, so both rates are per the same bytes.
    const struct Pair {
        const char* name;
        void (*ours)(benchmark::State&);
        std::size_t baselineBytes;
    } pairs[] = {
        {"component encode", ComponentEncode, Raw().size()},
        {"component decode", ComponentDecode, ComponentText().size()},
        {"component decode into a new vector", ComponentDecodeAll, ComponentText().size()},
        {"adapters encode", AdapterEncode, Raw().size()},
        {"adapters decode", AdapterDecode, AdapterText().size()},
    };
    for (const Pair& p : pairs) {
        // The names are "<pair>/ours" and "<pair>/memcpy"; main looks the rates up by these names
        // after the run.
        benchmark::RegisterBenchmark((std::string(p.name) + "/ours").c_str(), p.ours);
        benchmark::RegisterBenchmark((std::string(p.name) + "/memcpy").c_str(), Memcpy, p.baselineBytes);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nbase64, 1 MiB of random bytes (MB/s of input)\n");
    std::printf("%-36s %10s %10s %8s\n", "pair", "ours", "memcpy", "ratio");
    for (const Pair& p : pairs) {
        // operator[] gives 0 for a name that did not run or failed, and such pairs are left out of
        // the table; 1500 MB/s against 10000 MB/s prints a ratio of 0.150.
        const double ours = reporter.megabytesPerSecond[std::string(p.name) + "/ours"];
        const double base = reporter.megabytesPerSecond[std::string(p.name) + "/memcpy"];
        if (ours > 0 && base > 0) std::printf("%-36s %10.0f %10.0f %8.3f\n", p.name, ours, base, ours / base);
    }
    benchmark::Shutdown();
    return 0;
}

// Parse + one name field read + release per certificate: this decoder next
// to OpenSSL's d2i_X509 + X509_NAME_get_text_by_OBJ on the same DER, in one
// run, with the ratio of their times at the end.

#include <benchmark/benchmark.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "certificates/CertificateProperties.h"
#include "tests/certificates/TestBytes.h"

namespace {

// Each name is loaded as <name>.der and registered twice, as "pellucore/<name>" and
// "openssl/<name>", so the final table can pair the two timings by name.
const char* const kFixtures[] = {"ca-ec", "leaf-rsa-utf8", "leaf-ec-bmp", "multi-rdn", "v1-rsa"};

void Pellucore(benchmark::State& state, const std::string& der) {
    const auto* octets = reinterpret_cast<const std::uint8_t*>(der.data());
    const auto length = static_cast<std::uint32_t>(der.size());
    char text[certificates::kNameFieldBufferSize];
    for (auto _ : state) {
        certificates::Certificate* certificate = nullptr;
        if (certificates::ParseCertificate(octets, length, &certificate) != rc::RC_OK ||
            certificates::GetNameFieldByOid(&certificate, certificates::kSubjectName, "2.5.4.3", text) != rc::RC_OK) {
            state.SkipWithError("decoding failed");
        }
        benchmark::DoNotOptimize(text);
        certificates::FreeCertificate(&certificate);
    }
}

void OpenSsl(benchmark::State& state, const std::string& der) {
    // Built once, outside the timed loop; the second argument 1 makes OpenSSL accept only the
    // dotted numeric form.
    ASN1_OBJECT* commonName = OBJ_txt2obj("2.5.4.3", 1);
    char text[1024];
    for (auto _ : state) {
        // Reset each iteration because d2i_X509 advances the pointer past the bytes it parsed.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
        X509* x509 = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
        if (x509 == nullptr ||
            X509_NAME_get_text_by_OBJ(X509_get_subject_name(x509), commonName, text, sizeof text) < 0) {
            state.SkipWithError("decoding failed");
        }
        benchmark::DoNotOptimize(text);
        X509_free(x509);
    }
    ASN1_OBJECT_free(commonName);
}

// Prints as usual and keeps each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Only plain iteration runs without errors are kept; aggregate rows such as mean or median are
    // skipped, and each time is stored under the benchmark's name.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    for (const char* name : kFixtures) {
        const std::string der = certificates_test::ReadFixture(std::string(name) + ".der");
        if (der.empty()) {
            std::fprintf(stderr, "fixture %s is missing\n", name);
            return 1;
        }
        benchmark::RegisterBenchmark((std::string("pellucore/") + name).c_str(), Pellucore, der);
        benchmark::RegisterBenchmark((std::string("openssl/") + name).c_str(), OpenSsl, der);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // A ratio above 1 means the first decoder took longer than OpenSSL on that certificate.
    std::printf("\n%-16s %12s %12s %8s\n", "certificate", "pellucore ns", "openssl ns", "ratio");
    for (const char* name : kFixtures) {
        // operator[] yields 0 for a name that never reported, so a failed or filtered-out
        // benchmark drops its row through the check below.
        const double ours = reporter.nanoseconds[std::string("pellucore/") + name];
        const double theirs = reporter.nanoseconds[std::string("openssl/") + name];
        if (ours > 0 && theirs > 0) std::printf("%-16s %12.0f %12.0f %8.3f\n", name, ours, theirs, ours / theirs);
    }
    benchmark::Shutdown();
    return 0;
}

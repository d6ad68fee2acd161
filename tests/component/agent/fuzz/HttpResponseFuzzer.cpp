// The response parser must give the same result however the bytes are cut
// into reads, without limits and under small ones; the limits only ever turn
// a response into a limit failure, and the body never grows past its limit.
// The first input byte picks the piece size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "component/agent/HttpResponseParser.h"

namespace {

struct Outcome {
    bool done = false;
    int status = 0;
    std::vector<char> body;
    std::vector<std::string> headers;
    std::string error;
    bool operator!=(const Outcome& o) const {
        return done != o.done || status != o.status || body != o.body || headers != o.headers || error != o.error;
    }
};

Outcome Parse(const char* data, std::size_t size, std::size_t piece, http::ResponseLimits limits = {}) {
    http::ResponseParser parser(limits);
    Outcome out;
    try {
        bool done = false;
        for (std::size_t at = 0; at < size && !done; at += piece) {
            const std::size_t n = size - at < piece ? size - at : piece;
            done = parser.Feed(data + at, n) == http::ResponseParser::State::Done;
        }
        if (!done) parser.Finish();
        out.done = parser.done();
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    out.status = parser.response().status;
    out.body = parser.response().body;
    out.headers = parser.response().headers;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const Outcome whole = Parse(text, size - 1, size);
    if (whole != Parse(text, size - 1, piece) || whole != Parse(text, size - 1, 1)) std::abort();

    http::ResponseLimits limits;
    limits.line = 24;
    limits.header = 80;
    limits.body = 40;
    const Outcome limited = Parse(text, size - 1, size, limits);
    if (limited != Parse(text, size - 1, piece, limits) || limited != Parse(text, size - 1, 1, limits)) std::abort();
    if (limited.body.size() > limits.body) std::abort();
    const bool passed = limited.error.find("exceeds its limit") != std::string::npos;
    if (!passed && limited != whole) std::abort();
    return 0;
}

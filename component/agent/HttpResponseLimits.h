#pragma once

// How much of a response the client takes in. The reader stops at the first
// byte that passes a limit and fails with http::ResponseTooLarge; by default
// nothing is bounded. Together the limits bound every byte consumed: a
// response never costs more than header + body bytes.

#include <cstddef>
#include <limits>

namespace http {

struct ResponseLimits {
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // One line without its CR LF: the status line, a header line, or a
    // chunk-size line with its extension.
    std::size_t line = kNone;
    // The bytes that are not body: the header block with its CR LFs and the
    // empty line, and a chunked body's size lines and the CR LF after each
    // chunk's data.
    std::size_t header = kNone;
    // The body's bytes. A stated length or chunk size beyond what is left is
    // refused as soon as it is read, before any of its bytes arrive.
    std::size_t body = kNone;
};

}  // namespace http

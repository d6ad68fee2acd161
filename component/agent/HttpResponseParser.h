#pragma once

// Reads one HTTP/1.1 response from bytes as they arrive. It knows nothing of
// sockets: the caller feeds what it received and calls Finish when the peer
// closed. The body is framed by Content-Length, chunked transfer, or the
// end of the connection. Under limits it stops at the first byte past one,
// however the bytes were cut into reads.

#include <cstddef>
#include <cstdint>
#include <string>

#include "component/agent/HttpResponse.h"
#include "component/agent/HttpResponseLimits.h"

namespace http {

class ResponseParser {
public:
    enum class State { NeedMore, Done };

    explicit ResponseParser(ResponseLimits limits = ResponseLimits()) : limits_(limits) {}

    // Consumes `size` bytes. Bytes after the end of the response are
    // ignored. Throws http::ResponseError for a response it cannot read,
    // http::ResponseTooLarge at the first byte past a limit (the body then
    // holds exactly what fitted), and the number texts'
    // std::invalid_argument / std::out_of_range.
    State Feed(const char* data, std::size_t size);

    // The peer closed the connection. A response still in its header is
    // taken as read so far; a body cut short before its stated length or
    // its last chunk throws http::ResponseError.
    void Finish();

    bool done() const { return phase_ == Phase::Done; }
    Response& response() { return response_; }

private:
    enum class Phase { Header, BodyByLength, BodyUntilClose, ChunkSize, ChunkData, ChunkEnd, Done };

    void HeaderLine(const std::string& line);
    void FeedBody(const char* data, std::size_t size);
    void CountFraming();                         // one byte that is not body
    void CheckLineSoFar() const;                 // pending_ holds an unfinished line
    void AppendBody(const char* data, std::size_t size);
    void CheckBodyRoom(std::uint64_t stated) const;  // a stated length or chunk size

    ResponseLimits limits_;
    std::size_t framing_ = 0;  // bytes counted against limits_.header
    Phase phase_ = Phase::Header;
    Response response_;
    bool statusLineSeen_ = false;
    bool lengthKnown_ = false;
    bool chunked_ = false;
    std::uint64_t remaining_ = 0;  // body bytes still expected (length or chunk)
    std::string pending_;  // the current header line, chunk-size line or chunk end
};

}  // namespace http

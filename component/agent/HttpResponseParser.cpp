/*
 * Parses an HTTP response, fed in pieces of any size, as a byte-by-byte state machine. Feed
 * collects header lines in pending_ and passes each to HeaderLine, which records the status and
 * headers and picks a body phase at the empty line. FeedBody then copies a length-bound, chunked
 * or until-close body. CountFraming, CheckLineSoFar, AppendBody and CheckBodyRoom enforce the
 * caller's limits as bytes arrive, and Finish settles the phase when the peer closes. pending_ is
 * shared by header lines, chunk-size lines and chunk-end CR LFs, and it is empty whenever the
 * phase changes.
 */
#include "component/agent/HttpResponseParser.h"

#include <algorithm>
#include <string_view>

#include "component/agent/HttpErrors.h"
#include "component/agent/NumberText.h"

namespace http {
namespace {

// A stated length is a claim, not a promise: reserve no more than this.
constexpr std::size_t kMaxReserve = 64 * 1024;

std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

bool EndsWithCrLf(const std::string& s) {
    return s.size() >= 2 && s[s.size() - 2] == '\r' && s.back() == '\n';
}

}  // namespace

ResponseParser::State ResponseParser::Feed(const char* data, std::size_t size) {
    std::size_t i = 0;
    // Works byte by byte so that a limit fires at the exact byte that passes it and the header can
    // end mid-buffer. A line ends only at CR LF; a bare LF stays in the line.
    while (phase_ == Phase::Header && i < size) {
        CountFraming();
        pending_.push_back(data[i++]);
        if (EndsWithCrLf(pending_)) {
            // The CR LF is cut before the line is handed on, and the swap leaves pending_ empty
            // for the next line.
            pending_.resize(pending_.size() - 2);
            std::string line;
            line.swap(pending_);
            HeaderLine(line);
        } else {
            CheckLineSoFar();
        }
    }
    // Bytes after the empty line in the same buffer are body bytes.
    if (phase_ != Phase::Header && phase_ != Phase::Done) FeedBody(data + i, size - i);
    return phase_ == Phase::Done ? State::Done : State::NeedMore;
}

void ResponseParser::HeaderLine(const std::string& line) {
    if (line.empty()) {
        // Chunked wins over Content-Length when both came; with neither, the body runs until the
        // close.
        if (chunked_) {
            phase_ = Phase::ChunkSize;
        } else if (lengthKnown_) {
            // A Content-Length beyond the body limit is refused here, before any body byte
            // arrives.
            CheckBodyRoom(remaining_);
            // Content-Length 0 ends the response at the empty line.
            phase_ = remaining_ == 0 ? Phase::Done : Phase::BodyByLength;
        } else {
            phase_ = Phase::BodyUntilClose;
        }
        return;
    }
    if (!statusLineSeen_) {
        statusLineSeen_ = true;
        // Words are separated by single spaces; runs of spaces give no words.
        std::string_view rest(line);
        int word = 0;
        while (!rest.empty()) {
            const std::size_t sp = rest.find(' ');
            const std::string_view piece = rest.substr(0, sp);
            // "HTTP/1.1 200 OK" gives 200. "HTTP/1.1  200" also gives 200, because the empty piece
            // between the two spaces is skipped. A line without a second word leaves the status at
            // 0.
            if (!piece.empty() && ++word == 2) {
                response_.status = agent::ParseInt32(piece);
                break;
            }
            if (sp == std::string_view::npos) break;
            rest.remove_prefix(sp + 1);
        }
        return;
    }
    response_.headers.push_back(line);
    const std::size_t colon = line.find(':');
    // Every line is kept in headers, but only the exact, case-sensitive names below are acted on;
    // a later Content-Length replaces an earlier one.
    if (colon == std::string::npos) return;
    const std::string_view name(line.data(), colon);
    const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
    if (name == "Content-Length") {
        remaining_ = agent::ParseUInt32(value);
        lengthKnown_ = true;
        // The reservation is capped by the stated length, 64 KiB and the body limit, so a large
        // claim costs little memory up front.
        response_.body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>({remaining_, kMaxReserve, limits_.body})));
    } else if (name == "Transfer-Encoding") {
        // After trimming, only the exact value "chunked" is accepted.
        if (value != "chunked") {
            throw ResponseError("Unsupported transfer encoding: " + std::string(value));
        }
        chunked_ = true;
    }
}

void ResponseParser::FeedBody(const char* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size && phase_ != Phase::Done) {
        switch (phase_) {
            case Phase::BodyUntilClose:
                AppendBody(data + i, size - i);
                i = size;
                break;
            case Phase::BodyByLength:
            case Phase::ChunkData: {
                // Takes only what the current length or chunk still needs, so the framing of the
                // next chunk in the same buffer is left for its own phase.
                const std::size_t take =
                    static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, size - i));
                AppendBody(data + i, take);
                i += take;
                remaining_ -= take;
                if (remaining_ == 0) phase_ = phase_ == Phase::ChunkData ? Phase::ChunkEnd : Phase::Done;
                break;
            }
            case Phase::ChunkEnd:
                CountFraming();
                pending_.push_back(data[i++]);
                // Exactly two bytes are read after each chunk's data, and they must be CR LF.
                if (pending_.size() == 2) {
                    if (pending_ != "\r\n") throw ResponseError("Chunk data is not followed by CR LF");
                    pending_.clear();
                    phase_ = Phase::ChunkSize;
                }
                break;
            case Phase::ChunkSize:
                CountFraming();
                pending_.push_back(data[i++]);
                if (EndsWithCrLf(pending_)) {
                    pending_.resize(pending_.size() - 2);
                    // Hex digits first; an extension after them is ignored.
                    remaining_ = agent::ParseHexUInt32(pending_);
                    pending_.clear();
                    CheckBodyRoom(remaining_);
                    // A zero-size chunk ends the response at once; trailer lines and the final CR
                    // LF are not read.
                    phase_ = remaining_ == 0 ? Phase::Done : Phase::ChunkData;
                } else {
                    CheckLineSoFar();
                }
                break;
            case Phase::Header:
            case Phase::Done:
                return;
        }
    }
}

void ResponseParser::CountFraming() {
    // Throws on the byte that would pass the limit. With a header limit of 10, the 11th framing
    // byte throws.
    if (framing_ == limits_.header) throw ResponseTooLarge("Response header exceeds its limit");
    ++framing_;
}

void ResponseParser::CheckLineSoFar() const {
    // A CR at the end may be the start of the line's CR LF.
    const std::size_t length = pending_.size() - (!pending_.empty() && pending_.back() == '\r' ? 1 : 0);
    if (length > limits_.line) throw ResponseTooLarge("Response line exceeds its limit");
}

void ResponseParser::AppendBody(const char* data, std::size_t size) {
    const std::size_t room = limits_.body - response_.body.size();
    const bool fits = size <= room;
    // Keeps the bytes that fit before throwing, so the body ends up holding exactly the limit.
    response_.body.insert(response_.body.end(), data, data + (fits ? size : room));
    if (!fits) throw ResponseTooLarge("Response body exceeds its limit");
}

void ResponseParser::CheckBodyRoom(std::uint64_t stated) const {
    // Measured against the room left, so chunk sizes add up. With a body limit of 100 and 60 bytes
    // kept, a stated 41 throws.
    if (stated > limits_.body - response_.body.size()) throw ResponseTooLarge("Response body exceeds its limit");
}

void ResponseParser::Finish() {
    switch (phase_) {
        case Phase::Header:          // whatever of the header arrived stands
        case Phase::BodyUntilClose:  // the close is the end of this body
            phase_ = Phase::Done;
            return;
        case Phase::Done:
            return;
        case Phase::BodyByLength:
        case Phase::ChunkSize:
        case Phase::ChunkData:
        case Phase::ChunkEnd:
            // A length-bound or chunked body cut short throws, even when the close comes inside a
            // chunk's closing CR LF.
            throw ResponseError("Connection closed before the end of the body");
    }
}

}  // namespace http

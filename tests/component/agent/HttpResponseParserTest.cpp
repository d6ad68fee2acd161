/*
 * Tests http::ResponseParser, which takes bytes through Feed until it reports State::Done and has
 * Finish called when the peer closes. It reports faults by throwing exceptions, and their messages
 * are compared here. The Parse helper drives one parser over a string in pieces of a chosen size
 * and collects status, body, headers and any error. Each row runs fed whole and fed one byte at a
 * time, and the two outcomes must agree. Limits on line, header and body size are checked down to
 * the exact byte that fails.
 */
#include "component/agent/HttpResponseParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Everything one parse produced, for comparing a whole feed against a bytewise one.
struct Outcome {
    bool done = false;
    int status = 0;
    std::string body;
    std::vector<std::string> headers;
    std::string error;
    std::size_t fed = 0;  // bytes fed up to the end of the piece that failed or finished

    // fed is left out because it differs between the whole and the bytewise run even when the
    // parses agree.
    bool operator==(const Outcome& o) const {
        return done == o.done && status == o.status && body == o.body && headers == o.headers && error == o.error;
    }
};

// Feeds `input` in pieces of `piece` bytes; the peer closes after the last
// one when the response has not ended by then.
Outcome Parse(const std::string& input, std::size_t piece, http::ResponseLimits limits = {}) {
    http::ResponseParser parser(limits);
    Outcome out;
    try {
        bool done = false;
        // Feeding stops once Done comes back, so bytes after the end of the response are never
        // offered.
        for (std::size_t at = 0; at < input.size() && !done; at += piece) {
            const std::size_t n = std::min(piece, input.size() - at);
            out.fed = at + n;
            done = parser.Feed(input.data() + at, n) == http::ResponseParser::State::Done;
        }
        // Finish stands for the peer closing: it ends a body read until close and throws when a
        // framed body is cut short.
        if (!done) parser.Finish();
        out.done = parser.done();
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    // These are read after a caught exception too, so the status and the partial body at the point
    // of failure are compared.
    out.status = parser.response().status;
    out.body.assign(parser.response().body.begin(), parser.response().body.end());
    out.headers = parser.response().headers;
    return out;
}

TEST(ResponseParser, FramingsAndFaultsFedWholeAndOneByteAtATime) {
    struct Case {
        const char* name;
        std::string input;
        int status;
        std::string body;
        std::string error;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // Content-Length is matched case-sensitively, so a lower-case one leaves the body read until
    // close. Chunked framing wins over a length. Only CR LF ends a line, so the bare-LF input
    // never completes its status line. A close before the header ends raises no error.
    const Case cases[] = {
        {"length", ok + "Content-Length: 5\r\n\r\nhello", 200, "hello", ""},
        {"bytes past the length are not body", ok + "Content-Length: 5\r\n\r\nhelloEXTRA", 200, "hello", ""},
        {"length 0 ends at the empty line", ok + "Content-Length: 0\r\n\r\n", 200, "", ""},
        {"length with blanks around", ok + "Content-Length: \t 5  \r\n\r\nhello", 200, "hello", ""},
        {"lower-case length is not recognised", ok + "content-length: 5\r\n\r\nhelloEXTRA", 200, "helloEXTRA", ""},
        {"until close", ok + "Server: x\r\n\r\nall of it", 200, "all of it", ""},
        {"close right after the header", ok + "\r\n", 200, "", ""},
        {"two chunks", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", 200,
         "hello world", ""},
        {"chunk extension", ok + "Transfer-Encoding: chunked\r\n\r\n5;name=val\r\nhello\r\n0\r\n", 200, "hello", ""},
        {"hex size in capitals", ok + "Transfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n", 200, "0123456789",
         ""},
        {"chunked wins over a length", ok + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n",
         200, "abc", ""},
        {"runs of spaces in the status line", "HTTP/1.1   404   Not Found\r\nContent-Length: 1\r\n\r\nx", 404, "x", ""},
        {"status line of one word", "HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", 0, "x", ""},
        {"status with trailing letters", "HTTP/1.1 201xyz Created\r\n\r\n", 201, "", ""},
        {"nothing at all", "", 0, "", ""},
        {"close inside the header", ok + "Content-Le", 200, "", ""},
        {"a bare LF ends no line", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", 0, "", ""},
        {"status without digits", "HTTP/1.1 abc\r\n\r\n", 0, "", "invalid stoi argument"},
        {"status beyond int", "HTTP/1.1 99999999999\r\n\r\n", 0, "", "stoi argument out of range"},
        {"other encoding", ok + "Transfer-Encoding: gzip\r\n\r\n", 200, "", "Unsupported transfer encoding: gzip"},
        {"chunked in other letters", ok + "Transfer-Encoding: Chunked\r\n\r\n", 200, "",
         "Unsupported transfer encoding: Chunked"},
        {"length without digits", ok + "Content-Length: abc\r\n\r\n", 200, "", "invalid stoul argument"},
        {"negative length", ok + "Content-Length: -5\r\n\r\n", 200, "", "invalid stoul argument"},
        {"length beyond 32 bits", ok + "Content-Length: 4294967296\r\n\r\n", 200, "", "stoul argument out of range"},
        {"body cut short of its length", ok + "Content-Length: 10\r\n\r\nhello", 200, "hello",
         "Connection closed before the end of the body"},
        {"cut inside a chunk", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel", 200, "hel",
         "Connection closed before the end of the body"},
        {"cut before the last chunk", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", 200, "hello",
         "Connection closed before the end of the body"},
        {"cut inside a size line", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0", 200, "hello",
         "Connection closed before the end of the body"},
        {"chunk data without CR LF", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhelloXY0\r\n\r\n", 200, "hello",
         "Chunk data is not followed by CR LF"},
        {"size line without hex digits", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 200, "",
         "invalid stoul argument"},
        {"size beyond 32 bits", ok + "Transfer-Encoding: chunked\r\n\r\n100000000\r\n", 200, "",
         "stoul argument out of range"},
    };
    for (const Case& c : cases) {
        // A piece one byte longer than the input feeds it in a single call.
        const Outcome whole = Parse(c.input, c.input.size() + 1);
        const Outcome bytewise = Parse(c.input, 1);
        EXPECT_TRUE(whole == bytewise) << c.name;
        EXPECT_EQ(whole.status, c.status) << c.name;
        EXPECT_EQ(whole.body, c.body) << c.name;
        EXPECT_EQ(whole.error, c.error) << c.name;
        // done is expected exactly when no error was thrown.
        EXPECT_EQ(whole.done, c.error.empty()) << c.name;
    }
}

// Limits of 32 bytes a line, 96 bytes of header (and chunk framing) and 10
// bytes of body. A failure must come at the byte that passes the limit,
// however the input is cut.
TEST(ResponseParser, StopsAtTheFirstBytePastALimitFedWholeAndOneByteAtATime) {
    // The limits are small, so each can be passed by a few bytes. The line limit leaves out the CR
    // LF. The header limit counts every byte of the status line, the header lines and the empty
    // line.
    http::ResponseLimits limits;
    limits.line = 32;
    limits.header = 96;
    limits.body = 10;
    struct Case {
        const char* name;
        std::string input;
        int status;
        std::string body;
        std::string error;
        std::size_t stopsAt;  // the failing byte, counted from 1
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";  // 17 bytes
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";  // 47 bytes
    const std::string line = "Response line exceeds its limit";
    const std::string header = "Response header exceeds its limit";
    // The body limit is checked against declared sizes too. In the chunk row the body holds 5
    // bytes when the size line "6" arrives, and 5 + 6 passes 10. So the LF of that size line, byte
    // 47 + 10 + 3 = 60, fails before any chunk data is kept.
    const std::string body = "Response body exceeds its limit";
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // "X: " plus 30 letters is 33 bytes, so the 33rd byte of that line, byte 50, fails. In the
    // header row, 17 + 2 * 34 + 10 = 95 bytes end with "C: 12345\r\n", and the LF of the empty
    // line is byte 97. A claimed length of 11 fails at the LF ending the header, byte 39, before
    // any body arrives.
    const Case cases[] = {
        {"a line of exactly the limit", ok + "X: " + std::string(29, 'a') + "\r\n\r\n0123456789", 200, "0123456789", "",
         0},
        {"a line one past the limit", ok + "X: " + std::string(30, 'a') + "\r\n\r\n", 200, "", line, 17 + 33},
        {"a CR inside a line counts", ok + "X: " + std::string(28, 'a') + "\rbc\r\n\r\n", 200, "", line, 17 + 33},
        {"a line without end", ok + std::string(1000, 'a'), 200, "", line, 17 + 33},
        {"a status line past the limit", "HTTP/1.1 200 " + std::string(20, 'O') + "\r\n\r\n", 0, "", line, 33},
        {"a header of exactly the limit", ok + times("A: " + std::string(29, 'a') + "\r\n", 2) + "C: 1234\r\n\r\nhi",
         200, "hi", "", 0},
        {"a header one past the limit", ok + times("A: " + std::string(29, 'a') + "\r\n", 2) + "C: 12345\r\n\r\nhi",
         200, "", header, 97},
        {"header lines without end", ok + times("X: 1\r\n", 100), 200, "", header, 97},
        {"a body until close of exactly the limit", ok + "\r\n0123456789", 200, "0123456789", "", 0},
        {"a body until close one past the limit", ok + "\r\n0123456789A", 200, "0123456789", body, 19 + 11},
        {"a length of the limit", ok + "Content-Length: 10\r\n\r\n0123456789EXTRA", 200, "0123456789", "", 0},
        {"a length past the limit is refused before its body", ok + "Content-Length: 11\r\n\r\n0123456789A", 200, "",
         body, 17 + 20 + 2},
        {"a length of 2 GiB", ok + "Content-Length: 2147483648\r\n\r\n" + std::string(100, 'b'), 200, "", body,
         17 + 28 + 2},
        {"chunks up to the limit", chunked + "5\r\n01234\r\n5\r\n56789\r\n0\r\n\r\n", 200, "0123456789", "", 0},
        {"a chunk past the limit is refused at its size line", chunked + "5\r\n01234\r\n6\r\n567890\r\n0\r\n\r\n",
         200, "01234", body, 47 + 10 + 3},
        {"a chunk-size line without end", chunked + "1;" + std::string(1000, 'e'), 200, "", line, 47 + 33},
        // Five framing bytes a chunk: the header limit ends this stream of
        // one-byte chunks in the CR LF after the tenth.
        {"chunk framing counts against the header", chunked + times("1\r\nx\r\n", 100), 200, "xxxxxxxxxx", header,
         47 + 9 * 6 + 3 + 1 + 2},
    };
    for (const Case& c : cases) {
        const Outcome whole = Parse(c.input, c.input.size() + 1, limits);
        const Outcome bytewise = Parse(c.input, 1, limits);
        EXPECT_TRUE(whole == bytewise) << c.name;
        EXPECT_EQ(whole.status, c.status) << c.name;
        EXPECT_EQ(whole.body, c.body) << c.name;
        EXPECT_EQ(whole.error, c.error) << c.name;
        EXPECT_EQ(whole.done, c.error.empty()) << c.name;
        // Only the bytewise run stops at the failing byte itself; the whole run's fed is the full
        // input.
        if (!c.error.empty()) {
            EXPECT_EQ(bytewise.fed, c.stopsAt) << c.name;
        }
        // Without limits the same input reads on past these points.
        EXPECT_EQ(Parse(c.input, c.input.size() + 1).error.find("exceeds its limit"), std::string::npos) << c.name;
    }
}

// Header lines come back raw, with spaces and lines without a colon kept, and the status line is
// not among them.
TEST(ResponseParser, KeepsHeaderLinesAsReceived) {
    const Outcome out = Parse("HTTP/1.1 200 OK\r\nX-A:  b \r\nno colon\r\nContent-Length: 0\r\n\r\n", 3);
    EXPECT_EQ(out.headers, (std::vector<std::string>{"X-A:  b ", "no colon", "Content-Length: 0"}));
}

// After Done, further bytes are ignored and Finish does not throw.
TEST(ResponseParser, IgnoresBytesAfterTheEnd) {
    http::ResponseParser parser;
    const std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nab";
    EXPECT_EQ(parser.Feed(first.data(), first.size()), http::ResponseParser::State::Done);
    EXPECT_EQ(parser.Feed("more", 4), http::ResponseParser::State::Done);
    parser.Finish();
    EXPECT_EQ(std::string(parser.response().body.begin(), parser.response().body.end()), "ab");
}

// 4000000000 passes the 32-bit check and the default limits, so the parser waits for the body.
// Even so, the body's capacity stays within 64 KiB.
TEST(ResponseParser, AClaimedLengthReservesNoHugeStorage) {
    http::ResponseParser parser;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\n";
    EXPECT_EQ(parser.Feed(head.data(), head.size()), http::ResponseParser::State::NeedMore);
    EXPECT_LE(parser.response().body.capacity(), 64u * 1024u);
}

}  // namespace

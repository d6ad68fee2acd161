#include "component/agent/HttpResponseParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
    bool done = false;
    int status = 0;
    std::string body;
    std::vector<std::string> headers;
    std::string error;

    bool operator==(const Outcome& o) const {
        return done == o.done && status == o.status && body == o.body && headers == o.headers && error == o.error;
    }
};

// Feeds `input` in pieces of `piece` bytes; the peer closes after the last
// one when the response has not ended by then.
Outcome Parse(const std::string& input, std::size_t piece) {
    http::ResponseParser parser;
    Outcome out;
    try {
        bool done = false;
        for (std::size_t at = 0; at < input.size() && !done; at += piece) {
            const std::size_t n = std::min(piece, input.size() - at);
            done = parser.Feed(input.data() + at, n) == http::ResponseParser::State::Done;
        }
        if (!done) parser.Finish();
        out.done = parser.done();
    } catch (const std::exception& e) {
        out.error = e.what();
    }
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
        const Outcome whole = Parse(c.input, c.input.size() + 1);
        const Outcome bytewise = Parse(c.input, 1);
        EXPECT_TRUE(whole == bytewise) << c.name;
        EXPECT_EQ(whole.status, c.status) << c.name;
        EXPECT_EQ(whole.body, c.body) << c.name;
        EXPECT_EQ(whole.error, c.error) << c.name;
        EXPECT_EQ(whole.done, c.error.empty()) << c.name;
    }
}

TEST(ResponseParser, KeepsHeaderLinesAsReceived) {
    const Outcome out = Parse("HTTP/1.1 200 OK\r\nX-A:  b \r\nno colon\r\nContent-Length: 0\r\n\r\n", 3);
    EXPECT_EQ(out.headers, (std::vector<std::string>{"X-A:  b ", "no colon", "Content-Length: 0"}));
}

TEST(ResponseParser, IgnoresBytesAfterTheEnd) {
    http::ResponseParser parser;
    const std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nab";
    EXPECT_EQ(parser.Feed(first.data(), first.size()), http::ResponseParser::State::Done);
    EXPECT_EQ(parser.Feed("more", 4), http::ResponseParser::State::Done);
    parser.Finish();
    EXPECT_EQ(std::string(parser.response().body.begin(), parser.response().body.end()), "ab");
}

TEST(ResponseParser, AClaimedLengthReservesNoHugeStorage) {
    http::ResponseParser parser;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\n";
    EXPECT_EQ(parser.Feed(head.data(), head.size()), http::ResponseParser::State::NeedMore);
    EXPECT_LE(parser.response().body.capacity(), 64u * 1024u);
}

}  // namespace

// The agent layer's readers of outside input, fed texts that end right
// before a page that may not be read: every text of the table and every
// prefix of it. A read one byte past the end faults, natively and under
// Wine; a reader that stays inside gives what it gives for the same bytes
// in ordinary memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "component/ResultCode.h"
#include "component/agent/AgentDiscovery.h"
#include "component/agent/AnswerFields.h"
#include "component/agent/Base64.h"
#include "component/agent/BusinessSystemList.h"
#include "component/agent/DeviceConfig.h"
#include "component/agent/HttpResponseParser.h"
#include "component/agent/NumberText.h"
#include "component/agent/RequestExchange.h"
#include "tests/support/GuardedBuffer.h"

namespace {

using testsupport::GuardedBuffer;

// Calls `check` with every prefix of `text` (the whole text included), each
// placed at the end of a readable page.
template <typename Check>
void ForEachPrefixAtPageEnd(const std::string& text, Check check) {
    // n runs from 0 to size inclusive, so both the empty prefix and the whole text are checked.
    for (std::size_t n = 0; n <= text.size(); ++n) {
        const GuardedBuffer input(text.data(), n);
        // The same n bytes are also passed as an ordinary string, so the check can compare the
        // guarded result with the plain one.
        check(input, text.substr(0, n));
    }
}

// Uses the two-call size protocol. The first call passes a null output and must answer
// RC_BASE64_NEED_BUFFER with the needed size. The second call decodes into a buffer of that size.
// Any other return code becomes the text "code N", so failures are compared as strings too.
std::string Decoded(const char* text, std::size_t n) {
    std::int32_t size = 0;
    const auto length = static_cast<std::int32_t>(n);
    std::int32_t code = agent::DecodeBase64(nullptr, &size, text, length);
    if (code != rc::RC_BASE64_NEED_BUFFER) return "code " + std::to_string(code);
    std::vector<unsigned char> out(static_cast<std::size_t>(size));
    code = agent::DecodeBase64(out.data(), &size, text, length);
    if (code != rc::RC_OK) return "code " + std::to_string(code);
    // Only the first `size` bytes are kept, using the size as it stands after the second call.
    return std::string(out.begin(), out.begin() + size);
}

TEST(PageEndInput, DecodeBase64) {
    // The texts cover full and padded groups, CR LF breaks inside and at the end, a trailing lone
    // "=", an invalid '*', and a bare "=".
    const std::string texts[] = {
        "YWJj", "YQ==", "YWI=", "YW\r\nJj\r\n", "YWJj\r", "YWJj\n", "YWJjYW", "YWJj=",
        "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\r\nYWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXo=", "YW*j", "=",
    };
    for (const std::string& text : texts) {
        ForEachPrefixAtPageEnd(text, [](const GuardedBuffer& input, const std::string& same) {
            EXPECT_EQ(Decoded(input.chars(), input.size()), Decoded(same.c_str(), same.size())) << same;
        });
    }
    // The line breaks are skipped, so "YW" and "Jj" join into one group that decodes to "abc".
    EXPECT_EQ(Decoded("YW\r\nJj\r\n", 8), "abc");
}

TEST(PageEndInput, EncodeBase64) {
    std::string bytes;
    // The bytes are i * 37 truncated to char, so the 100 bytes step through many different values.
    for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>(i * 37));
    ForEachPrefixAtPageEnd(bytes, [](const GuardedBuffer& input, const std::string& same) {
        std::int32_t size = 0;
        const auto n = static_cast<std::int32_t>(input.size());
        // The empty prefix is skipped, so every encoded input has at least one byte.
        if (n == 0) return;
        ASSERT_EQ(agent::EncodeBase64(nullptr, &size, input.data(), n), rc::RC_BASE64_NEED_BUFFER);
        std::string text(static_cast<std::size_t>(size), '\0');
        ASSERT_EQ(agent::EncodeBase64(&text[0], &size, input.data(), n), rc::RC_OK);
        text.resize(static_cast<std::size_t>(size));
        // Decoding the encoded text from ordinary memory must give back exactly the guarded
        // prefix.
        EXPECT_EQ(Decoded(text.data(), text.size()), same);
    });
}

// Holds the outcome of one parse, including the error text. This lets feeding in different piece
// sizes be compared field by field.
struct Parsed {
    std::string error;
    bool done = false;
    int status = 0;
    std::string body;
    bool operator==(const Parsed& o) const {
        return error == o.error && done == o.done && status == o.status && body == o.body;
    }
};

// Feeds the bytes in pieces of `piece`, each piece a buffer of its own that
// ends at a page end, then reports the close.
Parsed ParseInPieces(const std::string& bytes, std::size_t piece) {
    http::ResponseParser parser;
    Parsed out;
    try {
        bool done = false;
        // Feeding stops as soon as the parser reports Done, so any bytes after that point are
        // never fed.
        for (std::size_t at = 0; at < bytes.size() && !done; at += piece) {
            // Each piece is a separate guarded buffer that lives only for its own Feed call.
            const GuardedBuffer input(bytes.data() + at, std::min(piece, bytes.size() - at));
            done = parser.Feed(input.chars(), input.size()) == http::ResponseParser::State::Done;
        }
        // Finish reports the end of input only when Done was not reached, for example when a body
        // runs until the close.
        if (!done) parser.Finish();
        out.done = parser.done();
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    // Status and body are read even after an exception, so the partial progress of a failed parse
    // is compared as well.
    out.status = parser.response().status;
    out.body.assign(parser.response().body.begin(), parser.response().body.end());
    return out;
}

TEST(PageEndInput, HttpResponse) {
    // The responses cover a Content-Length body, chunks with an extension, a body that runs until
    // the close, a length far above 32 bits, and a nine-hex-digit chunk size.
    const std::string responses[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=1\r\nde\r\n0\r\n\r\n",
        "HTTP/1.1 404 Not Found\r\n\r\nuntil the close",
        "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffff\r\n",
    };
    for (const std::string& response : responses) {
        for (std::size_t n = 0; n <= response.size(); ++n) {
            const std::string prefix = response.substr(0, n);
            // A piece size one larger than the prefix feeds the prefix in a single piece, or not
            // at all when the prefix is empty. This serves as the reference outcome.
            const Parsed whole = ParseInPieces(prefix, prefix.size() + 1);
            // Pieces of 1 and 3 bytes move the piece boundaries through every token, so each token
            // gets split somewhere.
            EXPECT_EQ(ParseInPieces(prefix, 1), whole) << prefix;
            EXPECT_EQ(ParseInPieces(prefix, 3), whole) << prefix;
        }
    }
    // Fed one byte at a time, the chunks "abc" and "de" join into "abcde". The ";x=1" extension
    // adds nothing to the body, and the 0 chunk ends the response.
    const Parsed chunked = ParseInPieces(responses[1], 1);
    EXPECT_TRUE(chunked.done);
    EXPECT_EQ(chunked.body, "abcde");
}

TEST(PageEndInput, AnswerItems) {
    // The answers cover quoted fields, an unclosed quoted value, repeated bsid/name pairs,
    // unquoted pairs with a bare trailing name, a device config, and short "VT" texts.
    const std::string answers[] = {
        "retcode=\"1\"&data=\"QUJD\"&ctx_handle=\"12345678\"",
        "retcode=\"-17",
        "bsid=\"1\"&name=\"first\"&bsid=\"2\"&name=\"second\"",
        "name=first&bsid=1&name=second&bsid",
        "devcfg=\"VT512BU\"",
        "VT",
        "VT7",
    };
    for (const std::string& answer : answers) {
        ForEachPrefixAtPageEnd(answer, [](const GuardedBuffer& input, const std::string& same) {
            const std::string_view text = input.view();
            EXPECT_EQ(agent::ParseRetcode(text), agent::ParseRetcode(same));
            for (const char* name : {"retcode", "data", "ctx_handle", "name"}) {
                EXPECT_EQ(agent::FindAnswerField(text, name), agent::FindAnswerField(same, name));
            }
            EXPECT_EQ(agent::BusinessSystemList(text), agent::BusinessSystemList(same));
            const agent::DeviceMark mark = agent::ParseDeviceMark(text);
            // The device mark is compared one member at a time.
            EXPECT_EQ(mark.digits, agent::ParseDeviceMark(same).digits);
            EXPECT_EQ(mark.kind, agent::ParseDeviceMark(same).kind);
        });
    }
}

TEST(PageEndInput, NumbersAndIds) {
    // The texts cover signs, padding spaces, mixed-case hex, trailing junk, a lone sign,
    // whitespace only, an agent URL line, and slash-only and plain ids.
    const std::string texts[] = {"  +4294967295", "-2147483648", "fFfFfFfF", "12x", "+", " ",
                                 "http://localhost:28016/kalvorlocal/kalv-7f3a9c/", "/", "a/b", "id"};
    for (const std::string& text : texts) {
        ForEachPrefixAtPageEnd(text, [](const GuardedBuffer& input, const std::string& same) {
            const std::string_view view = input.view();
            // Works like Outcome in the number table: a value becomes decimal text and an
            // exception becomes its message.
            const auto outcome = [](auto parse) {
                try {
                    return std::to_string(parse());
                } catch (const std::exception& e) {
                    return std::string(e.what());
                }
            };
            EXPECT_EQ(outcome([&] { return agent::ParseInt32(view); }),
                      outcome([&] { return agent::ParseInt32(same); }));
            EXPECT_EQ(outcome([&] { return agent::ParseUInt32(view); }),
                      outcome([&] { return agent::ParseUInt32(same); }));
            EXPECT_EQ(outcome([&] { return agent::ParseHexUInt32(view); }),
                      outcome([&] { return agent::ParseHexUInt32(same); }));
            // These readers are compared by their return values directly.
            EXPECT_EQ(agent::AtoiInt32(view), agent::AtoiInt32(same));
            EXPECT_EQ(agent::AgentIdOfLine(view), agent::AgentIdOfLine(same));
            EXPECT_EQ(agent::IsUrlSafeId(view), agent::IsUrlSafeId(same));
            EXPECT_EQ(agent::IsFormSafe(view), agent::IsFormSafe(same));
        });
    }
}

}  // namespace

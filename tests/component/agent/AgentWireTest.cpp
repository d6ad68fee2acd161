// The HTTP client, the transport, discovery and every request over real
// sockets against the agent emulator on 127.0.0.1:28016.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "component/ResultCode.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/HttpErrors.h"
#include "component/agent/HttpRequest.h"
#include "component/agent/WindowsUrlFileSystem.h"
#include "component/agent/WinsockAgentTransport.h"
#include "tools/agent-emulator/AgentEmulator.h"
#include "tools/agent-emulator/EmulatorBase64.h"
#include "tools/agent-emulator/FakeSignature.h"

namespace {

using emulator::Framing;
using emulator::Reply;

// Only status and body are set; framing, chunking and cuts keep the Reply defaults unless a test
// overrides them.
Reply Scripted(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Deterministic lowercase bytes stepping by 7 letters: 'a', 'h', 'o', 'v', then (4·7)%26 = 2 gives
// 'c'. A shifted, lost or repeated byte therefore changes the text.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
    return s;
}

// Every byte the client takes from its peer, counted at its receive seam.
std::size_t clientRead = 0;

// Only positive counts are added, so an error return (SOCKET_ERROR) or an orderly close (0) leaves
// the total as it was.
int WSAAPI CountingReceive(SOCKET s, char* buffer, int size, int flags) {
    const int got = recv(s, buffer, size, flags);
    if (got > 0) clientRead += static_cast<std::size_t>(got);
    return got;
}

// Swaps the HTTP client's receive hook for the counting one and puts recv back on destruction. A
// scoped instance therefore counts exactly one request.
struct CountedReceive {
    CountedReceive() {
        clientRead = 0;
        http::SocketReceiveFunction = &CountingReceive;
    }
    ~CountedReceive() { http::SocketReceiveFunction = &recv; }
};

// The emulator records a reply once its connection is closed.
std::optional<emulator::Delivery> DeliveryNumber(const emulator::AgentEmulator& emu, std::size_t index) {
    for (int i = 0; i < 600; ++i) {
        const auto all = emu.Deliveries();
        if (all.size() > index) return all[index];
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

class AgentWire : public ::testing::Test {
protected:
    // Each test gets its own running emulator.
    void SetUp() override { emu.Start(); }
    emulator::AgentEmulator emu;
};

// The same 10000-byte body is sent with every framing, both in large sends and one byte per send.
// With 4093-byte chunks the chunked form has three chunks: 4093 + 4093 + 1814. The recorded
// request must list the caller's header before Host and Content-Length, and 7 is the length of
// "id=ECHO".
TEST_F(AgentWire, EveryFramingOverRealSockets) {
    struct Case {
        Framing framing;
        bool oneByte;
    };
    const std::string body = Pattern(10000);
    emu.SetChunkSize(4093);
    for (const Case c : {Case{Framing::Length, false}, Case{Framing::Chunked, false}, Case{Framing::Close, false},
                         Case{Framing::Length, true}, Case{Framing::Chunked, true}, Case{Framing::Close, true}}) {
        emu.ClearRequests();
        Reply reply = Scripted(200, body);
        reply.framing = c.framing;
        reply.oneBytePerSend = c.oneByte;
        emu.ReplyOnce("ECHO", reply);
        http::Request request("http://localhost:28016/kalvorlocal/abc/");
        const http::Response response = request.send("POST", std::string_view("id=ECHO"), {"A: b"});
        const int framing = static_cast<int>(c.framing);
        EXPECT_EQ(response.status, 200) << framing;
        EXPECT_EQ(std::string(response.body.begin(), response.body.end()), body) << framing << c.oneByte;
        const auto record = emu.Requests();
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record[0].method, "POST");
        EXPECT_EQ(record[0].path, "/kalvorlocal/abc/");
        EXPECT_EQ(record[0].headers, (std::vector<std::string>{"A: b", "Host: localhost", "Content-Length: 7"}));
        EXPECT_EQ(record[0].body, "id=ECHO");
    }
}

TEST_F(AgentWire, StatusesCutsAndRefusals) {
    emu.ReplyOnce("X", Scripted(404, "nope"));
    http::Request request("http://localhost:28016/kalvorlocal/abc/");
    EXPECT_EQ(request.send("POST", std::string_view("id=X"), {}).status, 404);

    Reply cut = Scripted(200, "0123456789");
    cut.cutAfter = 5;
    emu.ReplyOnce("X", cut);
    try {
        request.send("POST", std::string_view("id=X"), {});
        ADD_FAILURE() << "a short body passed";
    } catch (const http::ResponseError& e) {
        EXPECT_STREQ(e.what(), "Connection closed before the end of the body");
    }

    EXPECT_THROW(http::Request("HTTP://localhost:28016/").send("GET", std::string_view(), {}), http::RequestError);

    emu.Stop();
    try {
        request.send("POST", std::string_view("id=X"), {});
        ADD_FAILURE() << "connected to nothing";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), WSAECONNREFUSED);
        EXPECT_EQ(std::string(e.what()).rfind("Failed to connect", 0), 0u) << e.what();
    }
}

TEST_F(AgentWire, TransportAnswers) {
    char answer[agent::kAnswerLimit];
    std::int32_t length = agent::kAnswerLimit;
    emu.ReplyOnce("A", Scripted(200, "retcode=\"1\""));
    // The length written back counts the NUL: 11 characters give 12.
    EXPECT_EQ(agent::SendAgentRequest("p1", "id=A", answer, &length, nullptr), 1);
    EXPECT_STREQ(answer, "retcode=\"1\"");
    EXPECT_EQ(length, 12);
    EXPECT_EQ(emu.Requests().back().path, "/kalvorlocal/p1/");

    // A status other than 200 returns 0 and leaves both the answer buffer and the length as they
    // were.
    for (const int status : {201, 404, 500}) {
        emu.ReplyOnce("A", Scripted(status, "retcode=\"1\""));
        length = agent::kAnswerLimit;
        std::strcpy(answer, "kept");
        EXPECT_EQ(agent::SendAgentRequest("p1", "id=A", answer, &length, nullptr), 0) << status;
        EXPECT_STREQ(answer, "kept");
        EXPECT_EQ(length, agent::kAnswerLimit);
    }

    // The largest answer that fits, then one byte more.
    emu.ReplyOnce("A", Scripted(200, std::string(16999, 'r')));
    length = agent::kAnswerLimit;
    EXPECT_EQ(agent::SendAgentRequest("p1", "id=A", answer, &length, nullptr), 1);
    EXPECT_EQ(length, 17000);
    emu.ReplyOnce("A", Scripted(200, std::string(17000, 'r')));
    length = agent::kAnswerLimit;
    std::strcpy(answer, "kept");
    EXPECT_EQ(agent::SendAgentRequest("p1", "id=A", answer, &length, nullptr), rc::RC_BUFFER_TOO_SMALL);
    EXPECT_STREQ(answer, "kept");

    // This reply is scripted by path, because the logout request carries no id in a body.
    emu.ReplyOnce("/kalvorlocal/logout/", Scripted(500, ""));
    EXPECT_EQ(agent::SendAgentLogout(), 0);
    // With no scripted reply left, the second logout returns 1. It is sent as a GET with an empty
    // body, so Content-Length is 0.
    EXPECT_EQ(agent::SendAgentLogout(), 1);
    EXPECT_EQ(emu.Requests().back().method, "GET");
    EXPECT_EQ(emu.Requests().back().headers, (std::vector<std::string>{"Host: localhost", "Content-Length: 0"}));

    // A status other than 200 reaches a request function as 39321 + n.
    agent::WinsockAgentTransport transport;
    emu.ReplyOnce("INIT_SIGN_ID", Scripted(404, ""));
    try {
        agent::RequestInitSign(transport, "sid");
        ADD_FAILURE() << "no throw";
    } catch (int code) {
        // Only a lower bound is checked, since the thrown code adds the socket error of the moment
        // to RC_TRANSPORT_BASE.
        EXPECT_GE(code, rc::RC_TRANSPORT_BASE);
    }

    emu.Stop();
    try {
        agent::SendAgentRequest("p1", "id=A", answer, &length, nullptr);
        ADD_FAILURE() << "no throw";
    } catch (const char* text) {
        EXPECT_EQ(std::string(text).rfind("Failed to connect", 0), 0u) << text;
    }
}

// A program on the agent's port that never stops sending. The client reads
// in 4096-byte pieces and stops in the piece that holds the first byte past
// a limit, so it reads at least up to that byte and fewer than 4096 bytes
// beyond it. The emulator's stream ends when the client closes.
TEST_F(AgentWire, EndlessAnswersEndWithABoundedRead) {
    constexpr std::size_t kPiece = 4096;
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunkedHead = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string lengthHead = ok + "Content-Length: 2147483648\r\n\r\n";
    // "3e8\r\n" is 5 bytes and the trailing CRLF 2, so each chunk takes 1007 bytes on the wire.
    const std::string chunk = "3e8\r\n" + std::string(1000, 'c') + "\r\n";  // 1000 bytes, 7 of framing
    struct Case {
        const char* name;
        std::string head;
        std::string endless;
        bool oneByte;
        std::size_t stopsAt;  // the first byte past a limit, counted from 1
    };
    const Case cases[] = {
        // The line "X-Long: aaa..." passes 4096 bytes at its 4097th.
        {"a header line without end", ok + "X-Long: ", std::string(kPiece, 'a'), false,
         ok.size() + agent::kAnswerLineLimit + 1},
        {"a header line without end, one byte per send", ok + "X-Long: ", std::string(kPiece, 'a'), true,
         ok.size() + agent::kAnswerLineLimit + 1},
        // 16 chunks give 16000 bytes; the 17th does not fit 16999 and is
        // refused at its size line.
        {"a chunked body without end", chunkedHead, chunk, false, chunkedHead.size() + 16 * chunk.size() + 5},
        // Refused at the end of the header, before any of the body.
        {"a length of 2 GiB and a body without end", lengthHead, std::string(kPiece, 'b'), false, lengthHead.size()},
    };
    // Counts replies already checked, since the emulator records deliveries in order across the
    // cases.
    std::size_t served = 0;
    for (const Case& c : cases) {
        Reply reply = Scripted(200, c.head);
        reply.framing = Framing::Raw;
        reply.endless = c.endless;
        reply.oneBytePerSend = c.oneByte;
        emu.ReplyOnce("ENDLESS", reply);
        char answer[agent::kAnswerLimit];
        std::strcpy(answer, "kept");
        std::int32_t length = agent::kAnswerLimit;
        {
            const CountedReceive counted;
            EXPECT_EQ(agent::SendAgentRequest("p1", "id=ENDLESS", answer, &length, nullptr),
                      rc::RC_BUFFER_TOO_SMALL)
                << c.name;
        }
        EXPECT_STREQ(answer, "kept") << c.name;
        EXPECT_EQ(length, agent::kAnswerLimit) << c.name;
        // The client must have read at least up to the byte that crosses a limit, and less than
        // one more 4096-byte piece beyond it.
        EXPECT_GE(clientRead, c.stopsAt) << c.name;
        EXPECT_LT(clientRead, c.stopsAt + kPiece) << c.name;
        // Whatever the framing, the total read stays below the header limit plus the largest body
        // (kAnswerLimit - 1) plus one piece.
        EXPECT_LE(clientRead, agent::kAnswerHeaderLimit + (agent::kAnswerLimit - 1) + kPiece) << c.name;

        // The delivery shows whether the client closed the stream, ending the endless reply before
        // the emulator's kEndlessCap.
        const std::optional<emulator::Delivery> sent = DeliveryNumber(emu, served++);
        ASSERT_TRUE(sent.has_value()) << c.name << ": the emulator is still sending";
        EXPECT_TRUE(sent->clientClosed) << c.name;
        EXPECT_GE(sent->bytes, clientRead) << c.name;
        EXPECT_LT(sent->bytes, emulator::kEndlessCap) << c.name;
        std::printf("%s: limit passed at byte %zu, the client read %zu bytes, the emulator sent %zu\n", c.name,
                    c.stopsAt, clientRead, sent->bytes);
    }
}

// Q: of the test prefix is mapped to a folder of the build.
TEST_F(AgentWire, DiscoveryOnAMappedDrive) {
    const wchar_t* path = L"Q:\\Quorvane.url";
    std::FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr) << "drive Q: is not mapped";
    std::fputs("[InternetShortcut]\r\nURL=http://localhost:28016/kalvorlocal/kalv-7f3a9c/\r\nIconIndex=0\r\n", f);
    std::fclose(f);
    agent::WindowsUrlFileSystem files;
    agent::AgentSession session{};
    EXPECT_EQ(agent::LocateAgentUrlFile(files, session), 0);
    EXPECT_STREQ(session.urlId, "kalv-7f3a9c");
    DeleteFileW(path);
    try {
        agent::LocateAgentUrlFile(files, session);
        ADD_FAILURE() << "found a deleted file";
    } catch (int code) {
        EXPECT_EQ(code, rc::RC_URL_FILE_NOT_FOUND);
    }
    EXPECT_STREQ(session.urlId, "kalv-7f3a9c");
}

// Every request once, each a real exchange, the bodies as the agent saw them.
TEST_F(AgentWire, EveryRequestAgainstTheAgent) {
    agent::WinsockAgentTransport t;
    agent::AgentSession s{};
    std::strcpy(s.urlId, "kalv-7f3a9c");
    std::string text;

    EXPECT_EQ(agent::RequestSysInfoConfig(t, s.urlId, &text), 1);
    EXPECT_EQ(text, "VT512BU");
    text.clear();
    EXPECT_EQ(agent::RequestSysInfo(t, s.urlId, &text), 1);
    EXPECT_EQ(text, "devcfg=\"VT512BU\"&rnginitdate=\"20240115\"&serial=\"KV0042\"&curuser=\"user1\"&buildid=\"5.12.3\"");
    // User 1 with "0000" is refused; user -1 with an empty pin is accepted.
    EXPECT_EQ(agent::RequestLogin1(t, s, 1, "0000"), 0);
    EXPECT_EQ(agent::RequestLogin1(t, s, -1, ""), 1);
    EXPECT_EQ(agent::RequestLogin(t, s, 2, "1234"), 1);
    const std::string sid = s.sessionId;
    EXPECT_EQ(emu.Requests().back().path, "/kalvorlocal/kalv-7f3a9c/");
    EXPECT_EQ(emu.Requests().back().body, "user=2&pin=1234&id=LOGIN");

    EXPECT_EQ(agent::RequestBusinessSystems(t, s.sessionId, &text), 1);
    EXPECT_EQ(text, "Business Systems {\r\n1: Bank A,\r\n2: B\r\n}");
    EXPECT_EQ(emu.Requests().back().path, "/kalvorlocal/" + sid + "/");
    EXPECT_EQ(emu.Requests().back().headers.front(), "Content-Type: text/html; charset=windows-1251");
    EXPECT_EQ(agent::RequestSetBusinessSystem(t, s.sessionId, 2), 1);
    EXPECT_EQ(agent::RequestSetBusinessSystem(t, s.sessionId, 9), 0);

    std::vector<std::string> ids;
    EXPECT_EQ(agent::RequestObjectList(t, s.sessionId, &ids), 1);
    EXPECT_EQ(ids, (std::vector<std::string>{"cert-1", "cert-2"}));
    char cert[8192];
    std::uint64_t size = sizeof cert;
    EXPECT_EQ(agent::RequestObjectCertificate(t, s.sessionId, "cert-2", cert, &size), 1);
    const std::string certText = cert;
    // The certificate text is base64 of the DER of the emulator's second default certificate.
    EXPECT_EQ(emulator::FromBase64(certText), emulator::AgentConfig::DefaultCertificates()[1].der);
    agent::CertificateSearch search;
    search.cn = "Petrov";
    EXPECT_EQ(agent::RequestFindCertificate(t, s.sessionId, search, &text), 1);
    EXPECT_EQ(text, "cert-2");

    // Plain signature of two blocks.
    const std::string data = Pattern(5000);
    const std::string block1 = emulator::ToBase64(data.substr(0, 4096));
    const std::string block2 = emulator::ToBase64(data.substr(4096));
    EXPECT_EQ(agent::RequestInitSign(t, s.sessionId), 1);
    EXPECT_EQ(agent::RequestSetSignData(t, s.sessionId, block1, 1), 1);
    EXPECT_EQ(agent::RequestSetSignData(t, s.sessionId, block2, 2), 1);
    EXPECT_EQ(agent::RequestCalcSign(t, s.sessionId, "cert-2"), 1);
    // The context is polled twice; status 1 is read first, and 2 on the following poll.
    int status = -1;
    EXPECT_EQ(agent::RequestContextInfo(t, s.sessionId, &status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(agent::RequestContextInfo(t, s.sessionId, &status), 1);
    EXPECT_EQ(status, 2);
    char signature[8192];
    size = sizeof signature;
    EXPECT_EQ(agent::RequestGetSignData(t, s.sessionId, signature, &size), 1);
    EXPECT_EQ(std::string(signature), emulator::ToBase64(emulator::Signature("cert-2", data)));

    // Verification of it, the certificate as base64 of its text.
    const std::string certData = emulator::ToBase64(certText);
    EXPECT_EQ(agent::RequestInitCheck(t, s.sessionId), 1);
    EXPECT_EQ(agent::RequestSetCheckData(t, s.sessionId, block1, 1), 1);
    EXPECT_EQ(agent::RequestSetCheckData(t, s.sessionId, block2, 2), 1);
    EXPECT_EQ(agent::RequestCheckSign(t, s.sessionId, certData, signature), 1);

    // CMS signature with attached data.
    char ctx[agent::kContextHandleSize] = "";
    EXPECT_EQ(agent::RequestInitSignH(t, s.sessionId, 5000, 1, 1, 0, "cert-1", ctx), 1);
    EXPECT_EQ(std::strlen(ctx), 8u);
    // The H requests are given form-encoded base64 with '+', '/' and '=' written as %2b, %2f and
    // %3d. The plain requests take raw base64.
    auto formEncoded = [](const std::string& b64) {
        std::string out;
        for (const char c : b64) out += c == '+' ? "%2b" : c == '/' ? "%2f" : c == '=' ? "%3d" : std::string(1, c);
        return out;
    };
    // A block out of order spoils the context at the agent.
    EXPECT_EQ(agent::RequestSetSignDataH(t, s.sessionId, formEncoded(block2), 2, ctx), 0);
    EXPECT_EQ(agent::RequestInitSignH(t, s.sessionId, 5000, 1, 1, 0, "cert-1", ctx), 1);
    EXPECT_EQ(agent::RequestSetSignDataH(t, s.sessionId, formEncoded(block1), 1, ctx), 1);
    EXPECT_EQ(agent::RequestSetSignDataH(t, s.sessionId, formEncoded(block2), 2, ctx), 1);
    EXPECT_EQ(agent::RequestCalcSignH(t, s.sessionId, ctx, std::string_view("cert-1")), 1);
    EXPECT_EQ(agent::RequestContextInfoH(t, s.sessionId, ctx, &status), 1);
    EXPECT_EQ(agent::RequestContextInfoH(t, s.sessionId, ctx, &status), 1);
    EXPECT_EQ(status, 2);
    char head[16384], suffix[16384];
    std::uint64_t hs = sizeof head, ss = sizeof suffix;
    EXPECT_EQ(agent::RequestGetSignCmsH(t, s.sessionId, ctx, head, &hs, suffix, &ss), 1);
    // The CMS is the decoded head, then the signed data, then the decoded suffix; VerifyCms must
    // name its signer.
    const std::string cms = *emulator::FromBase64(head) + data + *emulator::FromBase64(suffix);
    EXPECT_EQ(emulator::VerifyCms(cms, data), "cert-1");

    // CMS verification, the certificate of the other signer refused.
    const std::string cmsText = formEncoded(emulator::ToBase64(cms));
    // The first certificate's DER, base64-encoded twice, matches the form of certData: base64 of
    // the certificate's base64 text.
    const std::string cert1Data = emulator::ToBase64(emulator::ToBase64(emulator::AgentConfig::DefaultCertificates()[0].der));
    char checkCtx[agent::kContextHandleSize] = "";
    EXPECT_EQ(agent::RequestInitCheckH(t, s.sessionId, 0, cmsText, formEncoded(cert1Data), checkCtx), 1);
    EXPECT_EQ(agent::RequestSetCheckDataH(t, s.sessionId, formEncoded(block1), 1, checkCtx), 1);
    EXPECT_EQ(agent::RequestSetCheckDataH(t, s.sessionId, formEncoded(block2), 2, checkCtx), 1);
    EXPECT_EQ(agent::RequestCheckSignH(t, s.sessionId, checkCtx, std::string_view(cert1Data)), 1);
    // The second certificate is not the CMS signer, so the check returns 0.
    EXPECT_EQ(agent::RequestCheckSignH(t, s.sessionId, checkCtx, std::string_view(certData)), 0);

    EXPECT_EQ(agent::RequestLogout(t, s.sessionId), 1);
    const auto ids2 = emu.RequestIds();
    // Logout must post GET_SID_URL_ID and then fetch the logout path.
    EXPECT_EQ(std::vector<std::string>(ids2.end() - 2, ids2.end()),
              (std::vector<std::string>{"GET_SID_URL_ID", "/kalvorlocal/logout/"}));
    // After logout the old session id gets -20 from the agent.
    EXPECT_EQ(agent::RequestInitSign(t, s.sessionId), -20);  // the session is gone
}

}  // namespace

/*
 * Drives the agent operations directly over FakeAgentTransport, which records each posted path and
 * body and replies from its queued answers, then from its fallback. OneUrlFile offers the url file
 * only at D:, with the id AGENT, so every request goes to that path. Fixture joins the two in an
 * AgentLink with a session whose id is SID, and ids() pulls the id item out of each body with
 * Item, which most checks compare. Base64 and Bytes make inputs whose sizes decide how the data is
 * split into blocks.
 */
#include "component/agent/AgentOperations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "component/ResultCode.h"
#include "component/agent/AgentRequests.h"
#include "component/agent/DeviceConfig.h"
#include "component/agent/FormUrlEncode.h"
#include "tests/component/agent/FakeAgentTransport.h"

namespace {

using agenttest::FakeAgentTransport;

// Only D:\Quorvane.url exists, and every read returns the same file, whose id is AGENT.
class OneUrlFile : public agent::UrlFileSystem {
public:
    bool Exists(const std::wstring& path) override { return path == L"D:\\Quorvane.url"; }
    std::optional<std::string> ReadText(const std::wstring&) override {
        return std::string("[InternetShortcut]\nURL=http://localhost:28016/kalvorlocal/AGENT/\n");
    }
};

std::string Item(const std::string& body, const std::string& name) {
    const std::string key = "&" + name + "=";
    const std::size_t at = ("&" + body).find(key);
    if (at == std::string::npos) return "<none>";
    const std::size_t start = at + key.size() - 1;
    return body.substr(start, body.find('&', start) - start);
}

// Standard base64 with '=' padding, so inputs do not depend on the code under test.
std::string Base64(const std::string& bytes) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes make a 24-bit group; a missing second or third byte turns the matching last
        // characters into '='.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += a[v >> 18 & 63];
        out += a[v >> 12 & 63];
        out += i + 1 < bytes.size() ? a[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? a[v & 63] : '=';
    }
    return out;
}

std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    // 131 is odd, so the pattern does not repeat within 256 bytes, and a shifted or reordered
    // block would show.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + 7);
    return s;
}

struct Fixture {
    FakeAgentTransport t;
    OneUrlFile files;
    agent::AgentLink link{t, files};
    agent::AgentSession session{};
    Fixture() { std::strcpy(session.sessionId, "SID"); }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& p : t.posted) out.push_back(Item(p.body, "id"));
        return out;
    }
};

TEST(AgentOperations, LoginFormByAgentVersion) {
    struct Case {
        const char* sysInfo;
        const char* login;
    };
    // Version 500 and up gets LOGIN; lower, no mark, or a retcode-0 system-info reply gets LOGIN1.
    // xVT500 counts because the mark may follow other text; BU alone has no mark.
    const Case cases[] = {
        {"retcode=\"1\"&devcfg=\"VT512BU\"", "LOGIN"},
        {"retcode=\"1\"&devcfg=\"xVT500\"", "LOGIN"},
        {"retcode=\"1\"&devcfg=\"VT499\"", "LOGIN1"},
        {"retcode=\"1\"&devcfg=\"BU\"", "LOGIN1"},
        {"retcode=\"0\"&devcfg=\"VT512\"", "LOGIN1"},
    };
    for (const Case& c : cases) {
        Fixture f;
        // A system-info reply, then a login reply carrying sid2.
        f.t.answers = {c.sysInfo, "retcode=\"1\"&sid2=\"new\""};
        EXPECT_EQ(agent::AgentLogin(f.link, f.session, 5, "pin"), 1) << c.sysInfo;
        EXPECT_EQ(f.ids(), (std::vector<std::string>{"GET_SYS_INFO_ID", c.login})) << c.sysInfo;
        EXPECT_EQ(f.t.posted[0].path, "AGENT");
        EXPECT_EQ(f.t.posted[1].path, "AGENT");
        // The login's sid2 replaces the session id SID.
        EXPECT_STREQ(f.session.sessionId, "new");
    }
    Fixture letter;
    letter.t.answers = {"retcode=\"1\"&devcfg=\"VTx\""};
    // VT followed by a letter makes the version parse throw std::invalid_argument out of
    // AgentLogin.
    EXPECT_THROW(agent::AgentLogin(letter.link, letter.session, 1, "p"), std::invalid_argument);
    Fixture unsafe;
    // '&' in the pin is refused before any request.
    EXPECT_EQ(agent::AgentLogin(unsafe.link, unsafe.session, 1, "12&id=X"), rc::RC_INVALID_ARGUMENT);
    EXPECT_TRUE(unsafe.t.posted.empty());
}

TEST(AgentOperations, SelectBusinessSystem) {
    Fixture refused;
    refused.t.answers = {"retcode=\"0\""};
    // A refused list request ends it with 0, and SET_BS_USE is never sent.
    EXPECT_EQ(agent::AgentSelectBusinessSystem(refused.link, refused.session, 2), 0);
    EXPECT_EQ(refused.ids(), (std::vector<std::string>{"GET_BS_LIST"}));
    Fixture ok;
    EXPECT_EQ(agent::AgentSelectBusinessSystem(ok.link, ok.session, 2), 1);
    EXPECT_EQ(ok.t.posted[1].body, "id=SET_BS_USE&bsid=2");
}

// The block rule, seen from the block requests: numbers and decoded sizes.
TEST(AgentOperations, DataBlocks) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> sizes;  // decoded bytes per block, numbered from 1
    };
    std::string broken = Base64(Bytes(300));
    // CR LF after every 64 characters; the step of 66 skips the two just inserted.
    for (std::size_t i = 64; i < broken.size(); i += 66) broken.insert(i, "\r\n");
    // 12000 characters then a NUL: the NUL ends the text, which is still past 6144, so 9000 bytes
    // split as 4096+4096+808.
    const std::string nulEnded = Base64(Bytes(9000)) + std::string(1, '\0');
    const Case cases[] = {
        {"6144 characters: one block", Base64(Bytes(4608)), {4608}},
        {"6145 characters: blocks of 4096", Base64(Bytes(4608)) + "Q", {4096, 512}},
        {"10000 bytes", Base64(Bytes(10000)), {4096, 4096, 1808}},
        {"8192 bytes", Base64(Bytes(8192)), {4096, 4096}},
        {"line breaks", broken, {300}},
        {"a long text with its NUL", nulEnded, {4096, 4096, 808}},
        {"nothing but line breaks", "\r\n\r\n", {0}},
        {"an incomplete group", "QQ", {0}},
    };
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(agent::AgentSignBufferAsync(f.link, f.session, "o1", c.text), 1) << c.name;
        const auto& posted = f.t.posted;
        // The blocks sit between INIT_SIGN_ID and CALC_SIGN_ID.
        ASSERT_EQ(posted.size(), c.sizes.size() + 2) << c.name;
        EXPECT_EQ(Item(posted.front().body, "id"), "INIT_SIGN_ID");
        EXPECT_EQ(posted.back().body, "obj_id=o1&id=CALC_SIGN_ID");
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const std::string& body = posted[i + 1].body;
            EXPECT_EQ(Item(body, "blocknum"), std::to_string(i + 1)) << c.name;
            const std::string data = Item(body, "data");
            // No block carries a line break.
            EXPECT_EQ(data.find_first_of("\r\n"), std::string::npos) << c.name;
            // Decoded size is length / 4 * 3 minus the padding: "QUJD" is 3 bytes, "QQ==" is 1.
            const std::size_t bytes = data.size() / 4 * 3 - (data.size() > 0 && data.back() == '=') -
                                      (data.size() > 1 && data[data.size() - 2] == '=');
            EXPECT_EQ(bytes, c.sizes[i]) << c.name << " block " << i + 1;
        }
    }
    // The blocks are the data's own bytes, in order.
    Fixture f;
    const std::string data = Bytes(10000);
    agent::AgentSignBufferAsync(f.link, f.session, "o1", Base64(data));
    // posted[2] is the second block, bytes 4096 to 8191.
    EXPECT_EQ(Item(f.t.posted[2].body, "data"), Base64(data.substr(4096, 4096)));
}

TEST(AgentOperations, BadBase64AfterTheInitialisingRequest) {
    char ctx[agent::kContextHandleSize];
    char sig[64];
    std::uint64_t size = sizeof sig;
    for (int op = 0; op < 4; ++op) {
        Fixture f;
        // The fallback answers every request with success and a handle, so only the bad text can
        // end the operation.
        f.t.fallback = "retcode=\"1\"&ctx_handle=\"H\"";
        int r = 0;
        switch (op) {
            case 0: r = agent::AgentSignBuffer(f.link, f.session, "o", "QU*D", sig, &size); break;
            case 1: r = agent::AgentCheckBuffer(f.link, f.session, "QU*D", "s", "c"); break;
            case 2: r = agent::AgentSignBufferCms(f.link, f.session, "o", 0, 0, 0, "QU*D", 0, ctx); break;
            case 3: r = agent::AgentCheckBufferCms(f.link, f.session, "QU*D", 0, "cms", std::nullopt); break;
        }
        EXPECT_EQ(r, rc::RC_BASE64_BAD_INPUT) << op;
        // Only the initialising request goes out before the text is refused.
        ASSERT_EQ(f.t.posted.size(), 1u) << op;
        const char* init[] = {"INIT_SIGN_ID", "INIT_CHECK_ID", "INIT_SIGN_H_ID", "INIT_CHECK_H_ID"};
        EXPECT_EQ(Item(f.t.posted[0].body, "id"), init[op]);
    }
}

TEST(AgentOperations, FirstFailingStepEndsTheOperation) {
    Fixture f;
    // 10000 bytes need three blocks; the second block's -4 becomes the result, and the third is
    // never sent.
    f.t.answers = {"retcode=\"1\"", "retcode=\"1\"", "retcode=\"-4\""};
    EXPECT_EQ(agent::AgentSignBufferAsync(f.link, f.session, "o", Base64(Bytes(10000))), -4);
    EXPECT_EQ(f.t.posted.size(), 3u);
    Fixture init;
    // A refused INIT_CHECK_ID returns 0 without sending the data.
    init.t.answers = {"retcode=\"0\""};
    EXPECT_EQ(agent::AgentCheckBuffer(init.link, init.session, "QUJD", "s", "c"), 0);
    EXPECT_EQ(init.t.posted.size(), 1u);
    Fixture unsafe;
    EXPECT_EQ(agent::AgentSignBufferAsync(unsafe.link, unsafe.session, "o&x=1", "QUJD"), rc::RC_INVALID_ARGUMENT);
    EXPECT_EQ(agent::AgentCheckBuffer(unsafe.link, unsafe.session, "QUJD", "s&t", "c"), rc::RC_INVALID_ARGUMENT);
    EXPECT_TRUE(unsafe.t.posted.empty());
}

TEST(AgentOperations, SignaturePolling) {
    struct Case {
        const char* name;
        std::vector<std::string> statusAnswers;
        int result;
        std::size_t waits;
        bool fetched;
    };
    // A 500 ms wait comes before each status request. Status 2 leads to the fetch; 0, 1 and 3 keep
    // polling; 5 and 4 end with 0 and no fetch; a refused status request is taken as done and
    // still fetches.
    const Case cases[] = {
        {"complete at once", {"retcode=\"1\"&status=\"2\""}, 1, 1, true},
        {"ready, active, waiting, complete",
         {"retcode=\"1\"&status=\"0\"", "retcode=\"1\"&status=\"1\"", "retcode=\"1\"&status=\"3\"",
          "retcode=\"1\"&status=\"2\""},
         1, 4, true},
        {"rejected ends it", {"retcode=\"1\"&status=\"1\"", "retcode=\"1\"&status=\"5\""}, 0, 2, false},
        {"unknown status ends it", {"retcode=\"1\"&status=\"4\""}, 0, 1, false},
        {"refused status request still fetches", {"retcode=\"0\""}, 1, 1, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        // The first three answers cover the requests before polling starts; then come the status
        // answers and the signature.
        f.t.answers = {"retcode=\"1\"", "retcode=\"1\"", "retcode=\"1\""};
        for (const std::string& a : c.statusAnswers) f.t.answers.push_back(a);
        f.t.answers.push_back("retcode=\"1\"&data=\"SIG\"");
        char sig[16] = "";
        std::uint64_t size = sizeof sig;
        EXPECT_EQ(agent::AgentSignBuffer(f.link, f.session, "o", "QUJD", sig, &size), c.result) << c.name;
        EXPECT_EQ(f.t.pauses, std::vector<long long>(c.waits, 500)) << c.name;
        EXPECT_EQ(f.ids().back() == "GET_SIGN_D_ID", c.fetched) << c.name;
        EXPECT_STREQ(sig, c.fetched ? "SIG" : "") << c.name;
    }
    Fixture small;
    small.t.fallback = "retcode=\"1\"&status=\"2\"&data=\"0123456789\"";
    char sig[8];
    std::uint64_t size = sizeof sig;
    EXPECT_EQ(agent::AgentSignBuffer(small.link, small.session, "o", "QUJD", sig, &size), rc::RC_BUFFER_TOO_SMALL);
}

// Scripts pass base64 broken into lines; the breaks carry nothing and would
// end a form item, so they go from the signature and CMS texts. '&' or NUL
// still refuse a text unsent, and so does any break in the certificate,
// which the method has encoded already.
TEST(AgentOperations, VerificationTextsGoWithoutTheirLineBreaks) {
    Fixture plain;
    EXPECT_EQ(agent::AgentCheckBuffer(plain.link, plain.session, "QU\r\nJD", "c2ln\r\nbmF0\r\n", "Y2VydA=="), 1);
    // Breaks go from the data and the signature, while the already encoded certificate passes as
    // given.
    EXPECT_EQ(plain.t.Bodies(), (std::vector<std::string>{"id=INIT_CHECK_ID", "id=SET_CHECK_DATA_ID&data=QUJD&blocknum=1",
                                                          "cert_data=Y2VydA==&sign_data=c2lnbmF0&id=CHECK_SIGN_ID"}));
    Fixture cms;
    cms.t.fallback = "retcode=\"1\"&ctx_handle=\"k1\"";
    EXPECT_EQ(agent::AgentCheckBufferCms(cms.link, cms.session, "QUJD", 0, "Q00r\r\nUw==\r\n",
                                         std::string_view("Q0VS+A==")),
              1);
    // In INIT_CHECK_H_ID the CMS and certificate texts are form-encoded with lowercase hex ('=' as
    // %3d, '+' as %2b); the final request carries the certificate as is.
    EXPECT_EQ(cms.t.Bodies(), (std::vector<std::string>{
                                  "id=INIT_CHECK_H_ID&mode=0&cms_data=Q00rUw%3d%3d&cert_data=Q0VS%2bA%3d%3d",
                                  "id=SET_CHECK_DATA_H_ID&data=QUJD&blocknum=1&ctx_handle=k1",
                                  "id=CHECK_SIGN_H_ID&ctx_handle=k1&cert_data=Q0VS+A=="}));

    // Removing the breaks does not save a text holding '&' or NUL.
    for (const std::string& bad : {std::string("c2ln&id=X\r\n"), std::string("c2ln\r\n\0", 7)}) {
        Fixture f;
        EXPECT_EQ(agent::AgentCheckBuffer(f.link, f.session, "QUJD", bad, "Y2Vy"), rc::RC_INVALID_ARGUMENT);
        EXPECT_TRUE(f.t.posted.empty());
    }
    // The certificate is refused for '&', NUL or a line break, by both checks.
    for (const std::string& bad : {std::string("Y2Vy&id=X"), std::string("Y2Vy\0", 5), std::string("Y2Vy\r\ndA==")}) {
        Fixture f;
        EXPECT_EQ(agent::AgentCheckBuffer(f.link, f.session, "QUJD", "c2ln", bad), rc::RC_INVALID_ARGUMENT);
        EXPECT_EQ(agent::AgentCheckBufferCms(f.link, f.session, "QUJD", 0, "Q01T", std::string_view(bad)),
                  rc::RC_INVALID_ARGUMENT);
        EXPECT_TRUE(f.t.posted.empty());
    }
}

TEST(AgentOperations, CmsSequences) {
    Fixture sign;
    sign.t.fallback = "retcode=\"1\"&ctx_handle=\"c7000001\"";
    char ctx[agent::kContextHandleSize] = "";
    const std::string data = Bytes(5000);
    EXPECT_EQ(agent::AgentSignBufferCms(sign.link, sign.session, "o1", 1, 2, 3, Base64(data), 5000, ctx), 1);
    EXPECT_STREQ(ctx, "c7000001");
    const auto& p = sign.t.posted;
    ASSERT_EQ(p.size(), 4u);
    // The three numbers land as hascert, hasdata and mode, after datasize.
    EXPECT_EQ(p[0].body, "datasize=5000&hascert=1&hasdata=2&mode=3&obj_id=o1&id=INIT_SIGN_H_ID");
    // 5000 bytes are 6668 base64 characters, past 6144, so two blocks of 4096 and 904 bytes. Block
    // 1 is 5464 characters; the buffer allows three characters for each plus one, and is cut to
    // the length FormUrlEncode returns.
    std::string encoded(3 * 5464 + 1, '\0');
    const std::string block1 = Base64(data.substr(0, 4096));
    encoded.resize(agent::FormUrlEncode(&encoded[0], reinterpret_cast<const unsigned char*>(block1.data()),
                                        static_cast<std::int32_t>(block1.size())));
    EXPECT_EQ(p[1].body, "data=" + encoded + "&blocknum=1&ctx_handle=c7000001&id=SET_SIGN_DATA_H_ID");
    EXPECT_EQ(p[3].body, "ctx_handle=c7000001&id=CALC_SIGN_H_ID&obj_id=o1");

    Fixture with;
    with.t.fallback = "retcode=\"1\"&ctx_handle=\"k1\"";
    EXPECT_EQ(agent::AgentCheckBufferCms(with.link, with.session, "QUJD", 2, "C+M/S=", "Q0VS+"), 1);
    EXPECT_EQ(with.t.posted[0].body, "id=INIT_CHECK_H_ID&mode=2&cms_data=C%2bM%2fS%3d&cert_data=Q0VS%2b");
    EXPECT_EQ(with.t.posted[1].body, "id=SET_CHECK_DATA_H_ID&data=QUJD&blocknum=1&ctx_handle=k1");
    EXPECT_EQ(with.t.posted[2].body, "id=CHECK_SIGN_H_ID&ctx_handle=k1&cert_data=Q0VS+");
    Fixture without;
    without.t.fallback = "retcode=\"1\"&ctx_handle=\"k1\"";
    EXPECT_EQ(agent::AgentCheckBufferCms(without.link, without.session, "QUJD", 0, "CMS", std::nullopt), 1);
    // Without a certificate neither the first nor the last request has cert_data.
    EXPECT_EQ(without.t.posted[0].body.find("cert_data"), std::string::npos);
    EXPECT_EQ(without.t.posted[2].body.find("cert_data"), std::string::npos);
}

TEST(DeviceConfig, VersionKindAndStatusWords) {
    struct Case {
        const char* text;
        bool found;
        const char* digits;
        const char* kind;
    };
    // The kind comes from the suffix after the digits, BU winning over SC; digits stop at the
    // first non-digit and may be none; without VT nothing is found and the kind is ORDINARY even
    // when BU appears.
    const Case cases[] = {
        {"XVT512BU", true, "512", "BTN"},
        {"VT7", true, "7", "ORDINARY"},
        {"VT12SC", true, "12", "SCR"},
        {"VT12SCBU", true, "12", "BTN"},
        {"VT3xx", true, "3", "ORDINARY"},
        {"VTBU", true, "", "BTN"},
        {"BU512", false, "", "ORDINARY"},
    };
    for (const Case& c : cases) {
        const agent::DeviceMark m = agent::ParseDeviceMark(c.text);
        EXPECT_EQ(m.found, c.found) << c.text;
        EXPECT_EQ(m.digits, c.digits) << c.text;
        EXPECT_STREQ(agent::DeviceKindWord(m.kind), c.kind) << c.text;
    }
    EXPECT_EQ(agent::ParseAgentVersion("VT512"), 512);
    // No mark gives 0; a number too big throws std::out_of_range.
    EXPECT_EQ(agent::ParseAgentVersion("none"), 0);
    EXPECT_THROW(agent::ParseAgentVersion("VT99999999999"), std::out_of_range);
    // Statuses 4 and 6 both read FAILED, and so does -1.
    const char* words[] = {"READY", "ACTIVE", "COMPLETE", "WAITING", "FAILED", "REJECTED", "FAILED"};
    for (int s = 0; s < 7; ++s) EXPECT_STREQ(agent::SignatureStatusWord(s), words[s]) << s;
    EXPECT_STREQ(agent::SignatureStatusWord(-1), "FAILED");
}

}  // namespace

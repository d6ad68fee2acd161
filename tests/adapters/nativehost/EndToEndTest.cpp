// The page's main road: the Orvashost of this build under Wine with the real
// component library of the same build beside it (the PE32 pair users run, or
// the x86_64 one), and the agent emulator on 127.0.0.1:28016. Every
// agent-backed method goes through the one host process (a 32-bit one takes
// seconds to start), and the agent's record shows what the component sent.

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "HostProcess.h"
#include "adapters/nativehost/JsonText.h"
#include "tests/support/AgentUrlFile.h"
#include "tests/support/BytePattern.h"
#include "tests/support/FileText.h"
#include "tools/agent-emulator/AgentEmulator.h"
#include "tools/agent-emulator/EmulatorBase64.h"
#include "tools/agent-emulator/FakeSignature.h"
#include "tools/agent-emulator/FormItems.h"

namespace {

constexpr const wchar_t* kUrlFile = L"Q:\\Quorvane.url";
const Json::Value null;

Json::Value json(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(parseJson(text, value)) << text.substr(0, 300);
    return value;
}

// One line of JSON with text as raw UTF-8, as a browser writes it.
std::string browserJson(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

template <typename... T>
Json::Value list(const T&... items) {
    Json::Value array(Json::arrayValue);
    (array.append(Json::Value(items)), ...);
    return array;
}

using testsupport::BytePattern;

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Numbered data blocks the agent received: the number and the decoded size.
using Blocks = std::vector<std::pair<std::string, std::size_t>>;

// One callExt of an agent-backed method and what it must come to.
struct Step {
    Json::Value call;                   // the method's name, then its arguments (null in an output's place)
    int result;
    Json::Value outputs;                // the last parameters of the reply
    std::vector<std::string> requests;  // the agent's record of the call: request ids in order
    Blocks blocks = {};
    std::string devcfg = {};            // when given, the agent's device text from this step on
};

// The session in order: each step may rely on the ones before it (a login,
// a signature to fetch, a CMS message kept between calls). The agent first
// waits for the user, then completes; it names its business systems in
// Windows-1251 (SetUp).
std::vector<Step> agentMethodSteps() {
    const std::string bytes = BytePattern(10000);  // sent as three blocks
    const std::string data = emulator::ToBase64(bytes);
    const Blocks three = {{"1", 4096}, {"2", 4096}, {"3", 1808}};
    const std::string other = emulator::ToBase64("other text");
    const auto certificates = emulator::AgentConfig::DefaultCertificates();
    const std::string cert1 = emulator::ToBase64(certificates[0].der);
    const std::string cert2 = emulator::ToBase64(certificates[1].der);
    const std::string signature1 = emulator::ToBase64(emulator::Signature("cert-1", bytes));
    const std::string signature2 = emulator::ToBase64(emulator::Signature("cert-2", bytes));
    // With the certificate and the data attached: head, data, suffix.
    const emulator::CmsParts cms = emulator::MakeCms("cert-1", bytes, true, certificates[0].der);
    const std::string cmsText = emulator::ToBase64(cms.head + bytes + cms.suffix);
    const std::vector<std::string> signing = {"INIT_SIGN_ID", "SET_SIGN_DATA_ID", "SET_SIGN_DATA_ID", "SET_SIGN_DATA_ID",
                                              "CALC_SIGN_ID"};
    const std::vector<std::string> cmsSigning = {"INIT_SIGN_H_ID", "SET_SIGN_DATA_H_ID", "SET_SIGN_DATA_H_ID",
                                                 "SET_SIGN_DATA_H_ID", "CALC_SIGN_H_ID"};
    const std::string fullDevice =
        R"(devcfg="VT512BU"&rnginitdate="20240115"&serial="KV0042"&curuser="user1"&buildid="5.12.3")";
    return {
        {list("Login", "6", "1234"), 32, list(), {}},
        {list("Login", "1", "0000"), 700, list(), {"GET_SYS_INFO_ID", "LOGIN"}},
        {list("LoginSC"), 0, list(), {"GET_SYS_INFO_ID", "LOGIN"}},
        {list("Login", "1", "1234"), 0, list(), {"GET_SYS_INFO_ID", "LOGIN"}},

        // Asked by its Russian name; the names reach the page as Unicode.
        {list("ПолучитьСписокБизнесСистемKalvorine", null), 0,
         list("Business Systems {\r\n1: Банк России,\r\n2: «Ёлка» №2\r\n}"), {"GET_BS_LIST"}},
        {list("SetTlsChannelBsnSystem", "2"), 0, list(), {"GET_BS_LIST", "SET_BS_USE"}},
        {list("SetTlsChannelBsnSystem", "9"), 700, list(), {"GET_BS_LIST", "SET_BS_USE"}},
        {list("SetTlsChannelBsnSystem", ""), 32, list(), {}},

        {list("GetCertificateIdsListKalvorine", "0", null), 0, list("Certificate IDs {\r\ncert-1,\r\ncert-2\r\n}"),
         {"GET_OBJ_LIST_ID"}},
        {list("GetCertificateIdsListKalvorine", "1", null), 32, list(null), {}},
        {list("GetCertificateKalvorine", "cert-2", null), 0, list(cert2), {"GET_OBJ_CERT_D_ID"}},
        {list("GetCertificateKalvorine", "none", null), 700, list(""), {"GET_OBJ_CERT_D_ID"}},
        {list("FindCertificate", "", "", "", "", "", "", "", "", "", null), 0, list("cert-1;cert-2"), {"GET_CERT_ID"}},
        {list("FindCertificate", "", "RU", "", "", "", "", "Petrov", "", "", null), 0, list("cert-2"), {"GET_CERT_ID"}},

        {list("SignBufferKalvorine", data, "cert-1", null), 0, list(signature1),
         signing + std::vector<std::string>{"GET_CTX_INFO_ID", "GET_CTX_INFO_ID", "GET_SIGN_D_ID"}, three},
        {list("SignBufferKalvorine", "QU@D", "cert-1", null), 502, list(null), {"INIT_SIGN_ID"}},
        // 6145 characters are past the single block's limit: 4096 bytes, then the rest.
        {list("SignBufferKalvorineEx", emulator::ToBase64(BytePattern(4608)) + "Q", "cert-2"), 0, list(),
         {"INIT_SIGN_ID", "SET_SIGN_DATA_ID", "SET_SIGN_DATA_ID", "CALC_SIGN_ID"}, {{"1", 4096}, {"2", 512}}},
        {list("SignBufferKalvorineEx", data, "cert-2"), 0, list(), signing, three},
        {list("GetSignedDataKalvorineEx", null, null), 0, list("WAITING", "NONE"), {"GET_CTX_INFO_ID"}},
        {list("GetSignedDataKalvorine", null, null), 0, list(2, signature2), {"GET_CTX_INFO_ID", "GET_SIGN_D_ID"}},
        {list("CheckBufferKalvorine", data, signature2, cert2), 0, list(),
         {"INIT_CHECK_ID", "SET_CHECK_DATA_ID", "SET_CHECK_DATA_ID", "SET_CHECK_DATA_ID", "CHECK_SIGN_ID"}, three},
        {list("CheckBufferKalvorine", other, signature2, cert2), 2, list(),
         {"INIT_CHECK_ID", "SET_CHECK_DATA_ID", "CHECK_SIGN_ID"}, {{"1", 10}}},
        {list("CheckBufferKalvorine", data, signature2, ""), 32, list(), {}},

        // The CMS data is kept while the agent waits and dropped once fetched.
        {list("GetSignedDataKalvorineCMS", null, null), 32, list(null, null), {}},
        {list("SignBufferKalvorineCMS", data, "cert-1", "1", "1", "0"), 0, list(), cmsSigning, three},
        {list("GetSignedDataKalvorineCMS", null, null), 0, list("WAITING", "NONE"), {"GET_CTX_INFO_H_ID"}},
        {list("GetSignedDataKalvorineCMS", null, null), 0, list("COMPLETE", cmsText),
         {"GET_CTX_INFO_H_ID", "GET_SIGN_CMS_H_ID"}},
        {list("GetSignedDataKalvorineCMS", null, null), 32, list(null, null), {}},
        {list("CheckBufferKalvorineCMS", data, cmsText, "0", cert1), 0, list(),
         {"INIT_CHECK_H_ID", "SET_CHECK_DATA_H_ID", "SET_CHECK_DATA_H_ID", "SET_CHECK_DATA_H_ID", "CHECK_SIGN_H_ID"},
         three},
        {list("CheckBufferKalvorineCMS", other, cmsText, "0", ""), 2, list(),
         {"INIT_CHECK_H_ID", "SET_CHECK_DATA_H_ID", "CHECK_SIGN_H_ID"}, {{"1", 10}}},

        {list("GetDeviceInfo", null, null), 0, list(512, 2), {"GET_SYS_INFO_ID"}},
        {list("GetDeviceParams", null, null), 0, list("512", "BTN"), {"GET_SYS_INFO_ID"}},
        {list("GetFullDeviceInfo", null), 0, list(fullDevice), {"GET_SYS_INFO_ID"}},
        {list("GetDeviceInfo", null, null), 0, list(12, 3), {"GET_SYS_INFO_ID"}, {}, "VT12SC"},
        {list("GetDeviceParams", null, null), 0, list("12", "SCR"), {"GET_SYS_INFO_ID"}},
        // The version as a 32-bit int: the largest one, then one beyond it (no number, but still a text).
        {list("GetDeviceInfo", null, null), 0, list(2147483647, 2), {"GET_SYS_INFO_ID"}, {}, "VT2147483647BU"},
        {list("GetDeviceInfo", null, null), -1, list(0, 0), {"GET_SYS_INFO_ID"}, {}, "VT2147483648"},
        {list("GetDeviceParams", null, null), 0, list("2147483648", "ORDINARY"), {"GET_SYS_INFO_ID"}},
        {list("GetDeviceInfo", null, null), -1, list(0, 0), {"GET_SYS_INFO_ID"}, {}, "none"},
        {list("GetDeviceParams", null, null), -1, list(null, null), {"GET_SYS_INFO_ID"}},

        // The agent forgets the session it logged out.
        {list("Logout"), 0, list(), {"GET_SID_URL_ID", "/kalvorlocal/logout/"}},
        {list("Logout"), -20, list(), {"GET_SID_URL_ID"}},
    };
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::writeEmulatorUrlFile(kUrlFile)) << "drive Q: is not mapped";
        emu.Configure([](emulator::AgentConfig& c) {
            c.statusProgression = {3, 2};
            // "Банк России" and "«Ёлка» №2" in Windows-1251.
            c.businessSystems = {{1, "\xc1\xe0\xed\xea \xd0\xee\xf1\xf1\xe8\xe8"}, {2, "\xab\xa8\xeb\xea\xe0\xbb \xb9" "2"}};
        });
        // Served on this thread while the test waits for the host: the test
        // process stays single-threaded, which a 32-bit one under the i386
        // emulator must be.
        emu.Listen();
    }
    void TearDown() override {
        emu.Stop();
        ::DeleteFileW(kUrlFile);
    }

    // A callExt on the site; the reply.
    Json::Value callExt(HostProcess& host, const Json::Value& params, int queryId) {
        Json::Value message;
        message["type"] = 2;
        message["cls_id"] = 1;
        message["method"] = "callExt";
        message["params"] = params;
        message["query_id"] = queryId;
        host.send(browserJson(message));
        const Json::Value reply = json(host.read());
        EXPECT_EQ(3, reply["type"].asInt()) << params[0] << " " << compactJson(reply).substr(0, 300);
        EXPECT_EQ(queryId, reply["query_id"].asInt());
        return reply;
    }

    void run(HostProcess& host, const Step& step, int number) {
        const std::string name = step.call[0].asString() + " (step " + std::to_string(number) + ")";
        if (!step.devcfg.empty()) emu.Configure([&](emulator::AgentConfig& c) { c.devcfg = step.devcfg; });
        emu.ClearRequests();
        const Json::Value reply = callExt(host, step.call, 100 + number);
        EXPECT_EQ(Json::Value(step.result), reply["retVal"]) << name;
        const Json::Value& params = reply["params"];
        ASSERT_EQ(step.call.size(), params.size()) << name;
        Json::Value outputs(Json::arrayValue);
        for (Json::ArrayIndex i = params.size() - step.outputs.size(); i < params.size(); ++i) outputs.append(params[i]);
        EXPECT_EQ(step.outputs, outputs) << name;
        EXPECT_EQ(step.requests, emu.RequestIds()) << name;
        EXPECT_EQ(step.blocks, blocks()) << name;
    }

    Blocks blocks() const {
        Blocks out;
        for (const emulator::RecordedRequest& r : emu.Requests()) {
            if (!r.Has("blocknum")) continue;
            // The CMS requests form-encode their blocks.
            const std::string text = r.Has("ctx_handle") ? emulator::FormDecode(r.Item("data")).value_or("!") : r.Item("data");
            const std::optional<std::string> decoded = emulator::FromBase64(text);
            out.emplace_back(r.Item("blocknum"), decoded ? decoded->size() : std::string::npos);
        }
        return out;
    }

    emulator::AgentEmulator emu;
};

TEST_F(EndToEnd, PageSessionWithTheRealComponent) {
    HostProcess host(L"Orvashost.exe");
    ASSERT_TRUE(host.started());
    host.whileWaiting([this] { emu.ServeOne(std::chrono::milliseconds(20)); });
    host.send(R"({"type":0,"version":"8.3.24.1","userAgent":"Mozilla/5.0 Chrome/120.0"})");
    ASSERT_EQ(R"({"retVal":true,"type":1})", host.read());

    host.send(R"({"type":2,"cls_id":0,"method":"loadAddIn","params":["Sign","https://example.invalid/addin"],"query_id":1})");
    EXPECT_EQ(R"({"cls_id":0,"method":"registerClassName","params":["Sign.Kalvorine"],"query_id":2,"type":15})", host.read());
    EXPECT_EQ(json(R"({"retVal":true,"classes_name":["Sign.Kalvorine"]})"), json(host.read())["retVal"]);

    host.send(R"({"type":2,"cls_id":0,"method":"createInstance","params":["Sign.Kalvorine"],"query_id":3})");
    const std::string created = host.read();
    const Json::Value site = json(created)["retVal"];
    EXPECT_EQ(1u, site["cls_id"].asUInt());
    EXPECT_EQ(json(R"(["callExt","done","getPropertyValue","setPropertyValue"])"), site["methods"]);
    // The description's exact text: key order, escapes and all.
    const std::string golden = testsupport::fileText(ownFolder() + L"pellucore-addninfo.json");
    ASSERT_FALSE(golden.empty());
    EXPECT_NE(std::string::npos, created.find("\"AddnInfo\":" + golden + ","));

    host.send(R"({"type":2,"cls_id":1,"method":"getPropertyValue","params":["IsEnabled"],"query_id":4})");
    EXPECT_EQ(Json::Value(false), json(host.read())["retVal"]);
    host.send(R"({"type":2,"cls_id":1,"method":"setPropertyValue","params":["Включен",true],"query_id":5})");
    EXPECT_EQ(3, json(host.read())["type"].asInt());
    host.send(R"({"type":2,"cls_id":1,"method":"getPropertyValue","params":["IsEnabled"],"query_id":6})");
    EXPECT_EQ(Json::Value(true), json(host.read())["retVal"]);

    const std::vector<Step> steps = agentMethodSteps();
    for (std::size_t i = 0; i < steps.size(); ++i) run(host, steps[i], static_cast<int>(i + 1));

    host.send(R"({"type":2,"cls_id":0,"method":"releaseObject","params":[{"cls_id":1}],"query_id":17})");
    EXPECT_EQ(3, json(host.read())["type"].asInt());
    host.send(R"({"type":2,"cls_id":1,"method":"callExt","params":["Version"],"query_id":18})");
    host.send(R"({"type":0})");
    EXPECT_EQ(R"({"retVal":true,"type":1})", host.read());  // nothing came for the released site
    host.send(R"({"type":12})");
    EXPECT_EQ(0u, host.wait());
}

}  // namespace

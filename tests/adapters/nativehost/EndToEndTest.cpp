// The page's main road: the Orvashost of this build under Wine with the real
// component library of the same build beside it (the PE32 pair users run, or
// the x86_64 one), and the agent emulator on 127.0.0.1:28016.

#include <gtest/gtest.h>

#include <windows.h>

#include "HostProcess.h"
#include "adapters/nativehost/JsonText.h"
#include "tests/support/AgentUrlFile.h"
#include "tests/support/FileText.h"
#include "tools/agent-emulator/AgentEmulator.h"
#include "tools/agent-emulator/EmulatorBase64.h"
#include "tools/agent-emulator/FakeSignature.h"

namespace {

constexpr const wchar_t* kUrlFile = L"Q:\\Quorvane.url";

Json::Value json(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(parseJson(text, value)) << text.substr(0, 300);
    return value;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::writeEmulatorUrlFile(kUrlFile)) << "drive Q: is not mapped";
        // The signing context is ready at the first status request.
        emu.Configure([](emulator::AgentConfig& c) { c.statusProgression = {2}; });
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
    Json::Value callExt(HostProcess& host, const std::string& params, int queryId) {
        host.send(R"({"type":2,"cls_id":1,"method":"callExt","params":)" + params +
                  R"(,"query_id":)" + std::to_string(queryId) + "}");
        const Json::Value reply = json(host.read());
        EXPECT_EQ(3, reply["type"].asInt()) << params << " " << compactJson(reply);
        EXPECT_EQ(queryId, reply["query_id"].asInt());
        return reply;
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

    EXPECT_EQ(0, callExt(host, R"(["Login","1","1234"])", 7)["retVal"].asInt());
    EXPECT_EQ(700, callExt(host, R"(["Login","1","0000"])", 8)["retVal"].asInt());
    EXPECT_EQ(0, callExt(host, R"(["Login","1","1234"])", 9)["retVal"].asInt());

    Json::Value reply = callExt(host, R"(["GetCertificateIdsListKalvorine","0",""])", 10);
    EXPECT_EQ(0, reply["retVal"].asInt());
    EXPECT_NE(std::string::npos, reply["params"][2].asString().find("cert-1"));

    const std::string data = emulator::ToBase64("text to sign");
    reply = callExt(host, R"(["SignBufferKalvorine",")" + data + R"(","cert-1",""])", 11);
    EXPECT_EQ(0, reply["retVal"].asInt());
    const std::string signature = reply["params"][3].asString();
    EXPECT_EQ(emulator::ToBase64(emulator::Signature("cert-1", "text to sign")), signature);
    const std::string cert = emulator::ToBase64(emulator::AgentConfig::DefaultCertificates()[0].der);
    EXPECT_EQ(0, callExt(host, R"(["CheckBufferKalvorine",")" + data + R"(",")" + signature + R"(",")" + cert + R"("])", 12)["retVal"].asInt());
    EXPECT_EQ(2, callExt(host, R"(["CheckBufferKalvorine",")" + emulator::ToBase64("other text") + R"(",")" + signature +
                                   R"(",")" + cert + R"("])", 13)["retVal"].asInt());

    EXPECT_EQ(0, callExt(host, R"(["SignBufferKalvorineCMS",")" + data + R"(","cert-1","1","1","0"])", 14)["retVal"].asInt());
    reply = callExt(host, R"(["GetSignedDataKalvorineCMS","",""])", 15);
    EXPECT_EQ(0, reply["retVal"].asInt());
    EXPECT_EQ("COMPLETE", reply["params"][1].asString());
    const std::string cms = reply["params"][2].asString();
    EXPECT_EQ("cert-1", emulator::VerifyCms(*emulator::FromBase64(cms), "text to sign"));
    EXPECT_EQ(0, callExt(host, R"(["CheckBufferKalvorineCMS",")" + data + R"(",")" + cms + R"(","0",""])", 16)["retVal"].asInt());

    host.send(R"({"type":2,"cls_id":0,"method":"releaseObject","params":[{"cls_id":1}],"query_id":17})");
    EXPECT_EQ(3, json(host.read())["type"].asInt());
    host.send(R"({"type":2,"cls_id":1,"method":"callExt","params":["Version"],"query_id":18})");
    host.send(R"({"type":0})");
    EXPECT_EQ(R"({"retVal":true,"type":1})", host.read());  // nothing came for the released site
    host.send(R"({"type":12})");
    EXPECT_EQ(0u, host.wait());
}

}  // namespace

// The agent-backed methods through CallAsFunc, each call real HTTP to the
// agent emulator, the request sequences read from its record.
#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "component/MemberNames.h"
#include "component/MessageBox.h"
#include "component/Wait.h"
#include "tests/component/ComponentFixture.h"
#include "tests/component/TestHost.h"
#include "tests/support/AgentUrlFile.h"
#include "tests/support/BytePattern.h"
#include "tools/agent-emulator/AgentEmulator.h"
#include "tools/agent-emulator/EmulatorBase64.h"
#include "tools/agent-emulator/FakeSignature.h"
#include "tools/agent-emulator/FormItems.h"

namespace {

using testhost::FromUtf8;
using testhost::HostText;

// SetUp writes the emulator's url file here and TearDown deletes it; Q comes after C to H in the
// discovery order, so a file on one of those drives would be found first.
constexpr const wchar_t* kUrlFile = L"Q:\\Quorvane.url";

// What one CallAsFunc gave back: whether the host call was answered, result.lVal, and each output
// argument turned into text.
struct Outcome {
    bool answered = false;
    int result = 0;
    std::vector<HostText> outputs;  // "#n" for an integer, "<unset>" when not written
    // Past the end it returns "<missing>", so a call that wrote fewer outputs fails a comparison
    // instead of reading outside the vector.
    HostText output(std::size_t i) const { return i < outputs.size() ? outputs[i] : FromUtf8("<missing>"); }
};

using testsupport::BytePattern;

// The platform's own base64 writes CR LF every 76 characters.
std::string LineBroken(const std::string& base64) {
    std::string out;
    // Breaks go between chunks only: 200 characters become 76, CR LF, 76, CR LF, 48.
    for (std::size_t at = 0; at < base64.size(); at += 76) {
        if (at != 0) out += "\r\n";
        out += base64.substr(at, 76);
    }
    return out;
}

// Keeps the low byte of each unit, which is enough only for ASCII text such as base64 compared
// with the emulator's strings.
std::string Narrow(const HostText& text) {
    std::string out;
    for (const auto unit : text) out.push_back(static_cast<char>(unit));
    return out;
}

// Each test gets a running emulator, a url file pointing at it and a connected object; waits and
// message boxes are captured into waits and boxes for the tests to compare.
class AgentMethods : public ::testing::Test {
protected:
    void SetUp() override {
        // The url file must be written to a mapped Q: drive; without it the test stops here.
        ASSERT_TRUE(testsupport::writeEmulatorUrlFile(kUrlFile)) << "drive Q: is not mapped";
        component::SetWaitHandler([this](unsigned ms) { waits.push_back(ms); });
        component::SetMessageBoxHandler([this](const std::string&, const std::string& text) { boxes.push_back(text); });
        emu.Start();
        object = testhost::MakeConnectedObject(host);
    }
    void TearDown() override {
        // The object goes first, while the handlers that capture this are still set; the handlers
        // are then reset to empty and the url file removed.
        object.reset();
        component::SetWaitHandler({});
        component::SetMessageBoxHandler({});
        DeleteFileW(kUrlFile);
    }

    // Text arguments as VTYPE_PWSTR, then `outputs` empty records.
    Outcome Call(int method, const std::vector<std::string>& texts, int outputs) {
        testhost::ParamList params;
        for (const std::string& t : texts) params.addPwstr(FromUtf8(t));
        // Outputs follow the inputs, so output i is params[texts.size() + i].
        params.addEmpty(outputs);
        tVariant result{};
        Outcome o;
        o.answered = object->CallAsFunc(method, &result, params.data(), params.size());
        // lVal is read whatever type the result holds; the tests only compare it as an integer
        // code.
        o.result = result.lVal;
        for (int i = 0; i < outputs; ++i) {
            tVariant& v = params[texts.size() + i];
            // PWSTR outputs stay text, I4 ones become "#n", and anything else, including a record
            // the method never wrote, reads "<unset>".
            if (v.vt == VTYPE_PWSTR) {
                o.outputs.push_back(testhost::WideText(v));
            } else if (v.vt == VTYPE_I4) {
                o.outputs.push_back(FromUtf8("#" + std::to_string(v.lVal)));
            } else {
                o.outputs.push_back(FromUtf8("<unset>"));
            }
            // Every output and the result are released through the host once read.
            host.release(v);
        }
        host.release(result);
        return o;
    }
    // User 1 with pin 1234 is accepted by the default emulator; later tests need this before
    // signing or logging out.
    void Login() { ASSERT_EQ(Call(component::kMethodLogin, {"1", "1234"}, 0).result, 0); }
    std::vector<std::string> Ids() { return emu.RequestIds(); }
    // The blocks the agent received: number and decoded size.
    std::vector<std::pair<std::string, std::size_t>> Blocks(const char* id) {
        std::vector<std::pair<std::string, std::size_t>> out;
        for (const auto& r : emu.Requests()) {
            if (r.Id() != id) continue;
            // Requests with ctx_handle belong to the CMS sequence, whose data item is
            // form-encoded, so it is decoded before base64; the others carry plain base64.
            const std::string data = r.Has("ctx_handle") ? *emulator::FormDecode(r.Item("data")) : r.Item("data");
            // Undecodable data shows as the length of "<not base64>", 12, which no expected block
            // size here matches.
            out.emplace_back(r.Item("blocknum"), emulator::FromBase64(data).value_or("<not base64>").size());
        }
        return out;
    }

    testhost::TestHost host;
    testhost::ObjectPtr object;
    emulator::AgentEmulator emu;
    std::vector<unsigned> waits;
    std::vector<std::string> boxes;
};

TEST_F(AgentMethods, LoginFormFollowsTheAgentVersion) {
    // The default emulator's version gets LOGIN with the script's user and pin, after a
    // system-info request.
    EXPECT_EQ(Call(component::kMethodLogin, {"5", "1234"}, 0).result, 0);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"GET_SYS_INFO_ID", "LOGIN"}));
    EXPECT_EQ(emu.Requests()[1].body, "user=5&pin=1234&id=LOGIN");
    // Version 499 switches to LOGIN1, and LoginSC then sends user -1 with an empty pin.
    emu.Configure([](emulator::AgentConfig& c) { c.devcfg = "VT499BU"; });
    emu.ClearRequests();
    EXPECT_EQ(Call(component::kMethodLoginSC, {}, 0).result, 0);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"GET_SYS_INFO_ID", "LOGIN1"}));
    EXPECT_EQ(emu.Requests()[1].body, "user=-1&pin=&id=LOGIN1");
    EXPECT_EQ(Call(component::kMethodLogin, {"1", "0000"}, 0).result, 700);

    emu.ClearRequests();
    // Users 0 and 6, a non-number, a pin carrying '&' and an empty pin are all refused with 32
    // before anything is sent, as the empty request list shows.
    for (const char* user : {"0", "6", "x"}) EXPECT_EQ(Call(component::kMethodLogin, {user, "1234"}, 0).result, 32);
    EXPECT_EQ(Call(component::kMethodLogin, {"1", "12&user=2"}, 0).result, 32);
    EXPECT_EQ(Call(component::kMethodLogin, {"1", ""}, 0).result, 32);
    EXPECT_TRUE(Ids().empty());

    // The url file is looked up again at this call, so deleting it mid-test makes the next login
    // fail.
    DeleteFileW(kUrlFile);
    EXPECT_EQ(Call(component::kMethodLogin, {"1", "1234"}, 0).result, 601);
}

TEST_F(AgentMethods, LogoutBusinessSystemsAndCertificates) {
    Login();
    // Windows-1251 names reach the script as Unicode.
    emu.Configure([](emulator::AgentConfig& c) { c.businessSystems = {{1, "\xc1\xe0\xed\xea"}, {2, "B"}}; });
    // The locale is read before and compared after, so the text conversion must leave the process
    // locale as it found it.
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    Outcome o = Call(component::kMethodGetBusinessSystemsList, {}, 1);
    EXPECT_EQ(o.result, 0);
    // Entries are "id: name" joined by a comma and CR LF, inside braces.
    EXPECT_EQ(o.output(0), FromUtf8("Business Systems {\r\n1: Банк,\r\n2: B\r\n}"));
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);
    EXPECT_EQ(Call(component::kMethodSetTlsChannelBsnSystem, {"2"}, 0).result, 0);
    // An id missing from the list gives 700.
    EXPECT_EQ(Call(component::kMethodSetTlsChannelBsnSystem, {"9"}, 0).result, 700);

    o = Call(component::kMethodGetCertificateIdsList, {"0"}, 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.output(0), FromUtf8("Certificate IDs {\r\ncert-1,\r\ncert-2\r\n}"));
    EXPECT_EQ(Call(component::kMethodGetCertificateIdsList, {"1"}, 1).result, 32);
    o = Call(component::kMethodGetCertificate, {"cert-2"}, 1);
    EXPECT_EQ(o.result, 0);
    // The output is base64 of the second default certificate's bytes.
    EXPECT_EQ(emulator::FromBase64(Narrow(o.output(0))), emulator::AgentConfig::DefaultCertificates()[1].der);
    o = Call(component::kMethodGetCertificate, {"none"}, 1);
    EXPECT_EQ(o.result, 700);
    // A failed lookup writes an empty text rather than leaving the output unset, unlike SignBuffer
    // below.
    EXPECT_EQ(o.output(0), HostText());

    emu.ClearRequests();
    // Nine filters, all empty: the request carries only the id and charset=3.
    o = Call(component::kMethodFindCertificate, {"", "", "", "", "", "", "", "", ""}, 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.output(0), FromUtf8("cert-1;cert-2"));
    EXPECT_EQ(emu.Requests().back().body, "id=GET_CERT_ID&charset=3");
    // Filled filters in the second and seventh places travel as c and cn, in that order, and the
    // answer narrows to one match.
    o = Call(component::kMethodFindCertificate, {"", "RU", "", "", "", "", "Petrov", "", ""}, 1);
    EXPECT_EQ(o.output(0), FromUtf8("cert-2"));
    EXPECT_EQ(emu.Requests().back().body, "id=GET_CERT_ID&c=RU&cn=Petrov&charset=3");

    emu.ClearRequests();
    EXPECT_EQ(Call(component::kMethodLogout, {}, 0).result, 0);
    // Logout asks for the session URL, then posts to the logout path, which the record lists as
    // its id, with one 2000 ms wait.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"GET_SID_URL_ID", "/kalvorlocal/logout/"}));
    EXPECT_EQ(waits, (std::vector<unsigned>{2000}));
    EXPECT_EQ(Call(component::kMethodLogout, {}, 0).result, -20);  // the agent forgot the session
    // The next logout reply is HTTP 500; logging in again first gives the session the logout
    // needs, and the call ends with 610.
    emu.ReplyOnce("/kalvorlocal/logout/", emulator::Reply{500, "", {}, {}, {}, {}});
    Login();
    EXPECT_EQ(Call(component::kMethodLogout, {}, 0).result, 610);
}

TEST_F(AgentMethods, DeviceInformation) {
    Outcome o = Call(component::kMethodGetDeviceInfo, {}, 2);
    EXPECT_EQ(o.result, 0);
    // GetDeviceInfo gives numbers (version 512, kind 2), GetDeviceParams the same facts as text.
    EXPECT_EQ(o.outputs, (std::vector<HostText>{FromUtf8("#512"), FromUtf8("#2")}));
    o = Call(component::kMethodGetDeviceParams, {}, 2);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.outputs, (std::vector<HostText>{FromUtf8("512"), FromUtf8("BTN")}));
    o = Call(component::kMethodGetFullDeviceInfo, {}, 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.output(0), FromUtf8("devcfg=\"VT512BU\"&rnginitdate=\"20240115\"&serial=\"KV0042\"&curuser=\"user1\""
                                    "&buildid=\"5.12.3\""));
    EXPECT_EQ(emu.Requests().back().path, "/kalvorlocal/kalv-7f3a9c/");

    struct Case {
        const char* devcfg;
        int infoResult;
        const char* version;
        const char* kind;
        int paramsResult;
        const char* versionText;
        const char* kindWord;
    };
    // Kind follows the suffix: BU is 2 (BTN), none is 1 (ORDINARY), SC is 3 (SCR). Without a VT
    // mark both methods fail; with a mark whose number is missing or too big to parse,
    // GetDeviceInfo fails with zeros while GetDeviceParams still returns the digits it found.
    const Case cases[] = {
        {"XVT512BU", 0, "#512", "#2", 0, "512", "BTN"},
        {"VT7", 0, "#7", "#1", 0, "7", "ORDINARY"},
        {"VT12SC", 0, "#12", "#3", 0, "12", "SCR"},
        {"none", -1, "#0", "#0", -1, "<unset>", "<unset>"},
        {"VTX", -1, "#0", "#0", 0, "", "ORDINARY"},
        {"VT99999999999", -1, "#0", "#0", 0, "99999999999", "ORDINARY"},
    };
    for (const Case& c : cases) {
        emu.Configure([&](emulator::AgentConfig& cfg) { cfg.devcfg = c.devcfg; });
        o = Call(component::kMethodGetDeviceInfo, {}, 2);
        EXPECT_EQ(o.result, c.infoResult) << c.devcfg;
        EXPECT_EQ(o.outputs, (std::vector<HostText>{FromUtf8(c.version), FromUtf8(c.kind)})) << c.devcfg;
        o = Call(component::kMethodGetDeviceParams, {}, 2);
        EXPECT_EQ(o.result, c.paramsResult) << c.devcfg;
        EXPECT_EQ(o.outputs, (std::vector<HostText>{FromUtf8(c.versionText), FromUtf8(c.kindWord)})) << c.devcfg;
    }
}

TEST_F(AgentMethods, SignBufferSendsBlocksAndWaits) {
    Login();
    struct Case {
        const char* name;
        std::string data;  // bytes
        std::string text;  // what the script passes
        std::vector<std::pair<std::string, std::size_t>> blocks;
    };
    // A 6144-character text (4608 bytes) still goes as one block; one character more switches to
    // 4096-byte blocks, and the stray Q adds nothing as it is not a full group. 10000 bytes give
    // 4096+4096+1808; a text of only CR LF gives one empty block.
    const std::string d4608 = BytePattern(4608);
    const std::string d10000 = BytePattern(10000);
    const Case cases[] = {
        {"6144 characters", d4608, emulator::ToBase64(d4608), {{"1", 4608}}},
        {"6145 characters", d4608, emulator::ToBase64(d4608) + "Q", {{"1", 4096}, {"2", 512}}},
        {"10000 bytes", d10000, emulator::ToBase64(d10000), {{"1", 4096}, {"2", 4096}, {"3", 1808}}},
        {"no data", "", "\r\n", {{"1", 0}}},
    };
    for (const Case& c : cases) {
        emu.ClearRequests();
        waits.clear();
        const Outcome o = Call(component::kMethodSignBuffer, {c.text, "cert-1"}, 1);
        EXPECT_EQ(o.result, 0) << c.name;
        // The signature is compared with the emulator's own, computed from the decoded bytes.
        EXPECT_EQ(Narrow(o.output(0)), emulator::ToBase64(emulator::Signature("cert-1", c.data))) << c.name;
        EXPECT_EQ(Blocks("SET_SIGN_DATA_ID"), c.blocks) << c.name;
        EXPECT_EQ(Ids().front(), "INIT_SIGN_ID");
        EXPECT_EQ(Ids().back(), "GET_SIGN_D_ID");
        EXPECT_EQ(waits, (std::vector<unsigned>{500, 500})) << c.name;  // ACTIVE, then COMPLETE
    }

    emu.ClearRequests();
    // Bad base64 fails with 502 after the initialising request alone, and the output is left
    // unset.
    Outcome o = Call(component::kMethodSignBuffer, {"QU@D", "cert-1"}, 1);
    EXPECT_EQ(o.result, 502);
    EXPECT_EQ(o.output(0), FromUtf8("<unset>"));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"INIT_SIGN_ID"}));

    // WAITING twice and then COMPLETE gives one 500 ms wait per status request, three in all.
    emu.Configure([](emulator::AgentConfig& cfg) { cfg.statusProgression = {3, 3, 2}; });
    waits.clear();
    EXPECT_EQ(Call(component::kMethodSignBuffer, {"QUJD", "cert-1"}, 1).result, 0);
    EXPECT_EQ(waits.size(), 3u);

    // REJECTED ends the wait with a failure, and no signature is asked for.
    emu.Configure([](emulator::AgentConfig& cfg) { cfg.statusProgression = {1, 5}; });
    emu.ClearRequests();
    waits.clear();
    o = Call(component::kMethodSignBuffer, {"QUJD", "cert-1"}, 1);
    EXPECT_EQ(o.result, 700);
    EXPECT_EQ(waits.size(), 2u);
    EXPECT_EQ(Ids().back(), "GET_CTX_INFO_ID");

    // An '&' in the certificate id is refused with 32.
    EXPECT_EQ(Call(component::kMethodSignBuffer, {"QUJD", "cert&1"}, 1).result, 32);
}

TEST_F(AgentMethods, AsynchronousSignature) {
    Login();
    const std::string data = BytePattern(9000);
    // SignBufferEx only starts the signature; nothing polls, as the empty waits below show.
    EXPECT_EQ(Call(component::kMethodSignBufferEx, {emulator::ToBase64(data), "cert-2"}, 0).result, 0);
    Outcome o = Call(component::kMethodGetSignedDataEx, {}, 2);
    EXPECT_EQ(o.result, 0);
    // The first read is ACTIVE with no signature yet ("NONE"); the next gives status 2, COMPLETE
    // in SignatureStatusWord's table, with the signature.
    EXPECT_EQ(o.outputs, (std::vector<HostText>{FromUtf8("ACTIVE"), FromUtf8("NONE")}));
    o = Call(component::kMethodGetSignedData, {}, 2);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.output(0), FromUtf8("#2"));
    EXPECT_EQ(Narrow(o.output(1)), emulator::ToBase64(emulator::Signature("cert-2", data)));
    EXPECT_TRUE(waits.empty());

    // Verification of that signature, of other data, and with no agent.
    const std::string cert = emulator::ToBase64(emulator::AgentConfig::DefaultCertificates()[1].der);
    const std::string signature = Narrow(o.output(1));
    // The signature reaches the agent unchanged, while the certificate, already base64, is encoded
    // once more.
    EXPECT_EQ(Call(component::kMethodCheckBuffer, {emulator::ToBase64(data), signature, cert}, 0).result, 0);
    auto record = emu.Requests();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.back().Item("sign_data"), signature);
    EXPECT_EQ(record.back().Item("cert_data"), emulator::ToBase64(cert));
    // Different data fails to verify and gives 2.
    EXPECT_EQ(Call(component::kMethodCheckBuffer, {emulator::ToBase64(BytePattern(9001)), signature, cert}, 0).result, 2);
    // With the agent stopped, verification still gives 2 but raises one unknown-exception box;
    // GetSignedData gives 700 with status 4, FAILED in the status table.
    emu.Stop();
    EXPECT_EQ(Call(component::kMethodCheckBuffer, {emulator::ToBase64(data), signature, cert}, 0).result, 2);
    EXPECT_EQ(boxes, std::vector<std::string>{component::UnknownExceptionText()});
    o = Call(component::kMethodGetSignedData, {}, 2);
    EXPECT_EQ(o.result, 700);
    EXPECT_EQ(o.outputs, (std::vector<HostText>{FromUtf8("#4"), FromUtf8("NONE")}));
}

// Texts that went through the platform's base64 verify, and reach the agent
// without their line breaks; an ampersand is still refused unsent.
TEST_F(AgentMethods, LineBrokenBase64Verifies) {
    // A certificate long enough to pass 76 characters once encoded, added as cert-3; status 2 from
    // the start makes signing complete at the first poll.
    const std::string der = std::string("\x30\x82\x01\x2c", 4) + BytePattern(300);
    emu.Configure([&](emulator::AgentConfig& c) {
        c.certificates.push_back({"cert-3", der, {{"cn", "Sidorov"}}});
        c.statusProgression = {2};
    });
    Login();
    const std::string data = BytePattern(5000);
    const std::string cert = emulator::ToBase64(der);
    Outcome o = Call(component::kMethodSignBuffer, {emulator::ToBase64(data), "cert-3"}, 1);
    ASSERT_EQ(o.result, 0);
    const std::string signature = Narrow(o.output(0));
    // Both texts must exceed 76 characters, or LineBroken would add no break and the checks below
    // would prove nothing.
    ASSERT_GT(signature.size(), 76u);
    ASSERT_GT(cert.size(), 76u);

    emu.ClearRequests();
    EXPECT_EQ(Call(component::kMethodCheckBuffer,
                   {LineBroken(emulator::ToBase64(data)), LineBroken(signature), LineBroken(cert)}, 0)
                  .result,
              0);
    auto record = emu.Requests();
    ASSERT_FALSE(record.empty());
    // The agent sees the signature without CR LF, and the certificate encoded once more.
    EXPECT_EQ(record.back().Item("sign_data"), signature);
    EXPECT_EQ(record.back().Item("cert_data"), emulator::ToBase64(cert));

    EXPECT_EQ(Call(component::kMethodSignBufferCms, {emulator::ToBase64(data), "cert-3", "1", "0", "0"}, 0).result, 0);
    o = Call(component::kMethodGetSignedDataCms, {}, 2);
    ASSERT_EQ(o.output(0), FromUtf8("COMPLETE"));
    const std::string cms = Narrow(o.output(1));
    ASSERT_GT(cms.size(), 76u);
    emu.ClearRequests();
    EXPECT_EQ(Call(component::kMethodCheckBufferCms,
                   {LineBroken(emulator::ToBase64(data)), LineBroken(cms), "0", LineBroken(cert)}, 0)
                  .result,
              0);
    record = emu.Requests();
    ASSERT_FALSE(record.empty());
    // The CMS check starts with INIT_CHECK_H_ID, whose cms_data and cert_data are form-encoded and
    // also free of breaks; the last request carries cert_data unencoded for the form.
    ASSERT_EQ(record.front().Id(), "INIT_CHECK_H_ID");
    EXPECT_EQ(emulator::FormDecode(record.front().Item("cms_data")), cms);
    EXPECT_EQ(emulator::FormDecode(record.front().Item("cert_data")), emulator::ToBase64(cert));
    EXPECT_EQ(record.back().Item("cert_data"), emulator::ToBase64(cert));

    emu.ClearRequests();
    // Removing breaks does not let an '&' through: the check gives 2 and nothing is sent.
    EXPECT_EQ(Call(component::kMethodCheckBuffer, {emulator::ToBase64(data), LineBroken(signature) + "&id=X", cert}, 0)
                  .result,
              2);
    EXPECT_TRUE(Ids().empty());
}

TEST_F(AgentMethods, CmsSignatureKeptBetweenCalls) {
    Login();
    // Before any CMS signing there is nothing to read, so the call gives 32.
    EXPECT_EQ(Call(component::kMethodGetSignedDataCms, {}, 2).result, 32);
    // The agent waits for the user before it completes.
    emu.Configure([](emulator::AgentConfig& cfg) { cfg.statusProgression = {3, 2}; });
    const std::string data = BytePattern(10000);
    const std::string cert = emulator::ToBase64(emulator::AgentConfig::DefaultCertificates()[0].der);
    // hasdata goes straight into INIT_SIGN_H_ID; only 1 puts the data inside the CMS message, as
    // the search for it below shows.
    for (const char* hasdata : {"0", "1", "2"}) {
        emu.ClearRequests();
        EXPECT_EQ(Call(component::kMethodSignBufferCms, {emulator::ToBase64(data), "cert-1", "1", hasdata, "0"}, 0).result, 0);
        EXPECT_EQ(emu.Requests()[0].body,
                  std::string("datasize=10000&hascert=1&hasdata=") + hasdata + "&mode=0&obj_id=cert-1&id=INIT_SIGN_H_ID");
        EXPECT_EQ(Blocks("SET_SIGN_DATA_H_ID"),
                  (std::vector<std::pair<std::string, std::size_t>>{{"1", 4096}, {"2", 4096}, {"3", 1808}}));
        // First read: WAITING with nothing yet; second: COMPLETE with the message; third: 32, as a
        // finished signature is handed out once.
        Outcome o = Call(component::kMethodGetSignedDataCms, {}, 2);
        EXPECT_EQ(o.result, 0) << hasdata;
        EXPECT_EQ(o.outputs, (std::vector<HostText>{FromUtf8("WAITING"), FromUtf8("NONE")})) << hasdata;
        o = Call(component::kMethodGetSignedDataCms, {}, 2);
        EXPECT_EQ(o.result, 0) << hasdata;
        EXPECT_EQ(o.output(0), FromUtf8("COMPLETE"));
        const std::string cms = *emulator::FromBase64(Narrow(o.output(1)));
        EXPECT_EQ(emulator::VerifyCms(cms, data), "cert-1") << hasdata;
        EXPECT_EQ(cms.find(data) != std::string::npos, std::string(hasdata) == "1") << hasdata;
        EXPECT_EQ(Call(component::kMethodGetSignedDataCms, {}, 2).result, 32) << hasdata;

        // The message verifies at the agent, with and without the certificate.
        const std::string cmsText = Narrow(o.output(1));
        EXPECT_EQ(Call(component::kMethodCheckBufferCms, {emulator::ToBase64(data), cmsText, "0", cert}, 0).result, 0);
        // An empty certificate text leaves cert_data out of the request.
        EXPECT_EQ(Call(component::kMethodCheckBufferCms, {emulator::ToBase64(data), cmsText, "0", ""}, 0).result, 0);
        EXPECT_FALSE(emu.Requests().back().Has("cert_data"));
        EXPECT_EQ(Call(component::kMethodCheckBufferCms, {emulator::ToBase64(data + "x"), cmsText, "0", ""}, 0).result, 2);
    }

    // An agent that was never asked keeps the data too; another status drops it.
    EXPECT_EQ(Call(component::kMethodSignBufferCms, {emulator::ToBase64(data), "cert-1", "0", "1", "0"}, 0).result, 0);
    Outcome o = Call(component::kMethodGetSignedDataCms, {}, 2);
    EXPECT_EQ(o.outputs, (std::vector<HostText>{FromUtf8("WAITING"), FromUtf8("NONE")}));
    // A failed read while the agent is down reports FAILED with 700 but keeps the context, so
    // after the restart the next read still gets the message.
    emu.Stop();
    o = Call(component::kMethodGetSignedDataCms, {}, 2);
    EXPECT_EQ(o.result, 700);
    EXPECT_EQ(o.outputs, (std::vector<HostText>{FromUtf8("FAILED"), FromUtf8("NONE")}));
    emu.Start();
    o = Call(component::kMethodGetSignedDataCms, {}, 2);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(emulator::VerifyCms(*emulator::FromBase64(Narrow(o.output(1))), data), "cert-1");
    // With ACTIVE before COMPLETE, the read that sees ACTIVE drops the kept context and the
    // following read gives 32.
    emu.Configure([](emulator::AgentConfig& cfg) { cfg.statusProgression = {1, 2}; });
    EXPECT_EQ(Call(component::kMethodSignBufferCms, {emulator::ToBase64(data), "cert-1", "0", "1", "0"}, 0).result, 0);
    EXPECT_EQ(Call(component::kMethodGetSignedDataCms, {}, 2).output(0), FromUtf8("ACTIVE"));
    EXPECT_EQ(Call(component::kMethodGetSignedDataCms, {}, 2).result, 32);

    // Bad base64 is the decoder's code, after the initialising request.
    emu.ClearRequests();
    EXPECT_EQ(Call(component::kMethodSignBufferCms, {"QU@D", "cert-1", "0", "1", "0"}, 0).result, 502);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"INIT_SIGN_H_ID"}));
}

// How each method turns the agent's answer into its result.
TEST_F(AgentMethods, AgentAnswersToResults) {
    Login();
    // A CMS signing is started first so GetSignedDataCms has a context to ask about; without it
    // that method gives 32 before any request.
    Call(component::kMethodSignBufferCms, {"QUJD", "cert-1", "0", "1", "0"}, 0);
    struct Method {
        int number;
        std::vector<std::string> texts;
        int outputs;
        bool verification;
    };
    const std::string cert = emulator::ToBase64(emulator::AgentConfig::DefaultCertificates()[0].der);
    const Method methods[] = {
        {component::kMethodLogin, {"1", "1234"}, 0, false},
        {component::kMethodLoginSC, {}, 0, false},
        {component::kMethodGetBusinessSystemsList, {}, 1, false},
        {component::kMethodSetTlsChannelBsnSystem, {"1"}, 0, false},
        {component::kMethodGetCertificateIdsList, {"0"}, 1, false},
        {component::kMethodGetCertificate, {"cert-1"}, 1, false},
        {component::kMethodSignBuffer, {"QUJD", "cert-1"}, 1, false},
        {component::kMethodSignBufferEx, {"QUJD", "cert-1"}, 0, false},
        {component::kMethodSignBufferCms, {"QUJD", "cert-1", "0", "1", "0"}, 0, false},
        {component::kMethodGetSignedData, {}, 2, false},
        {component::kMethodGetSignedDataEx, {}, 2, false},
        {component::kMethodGetSignedDataCms, {}, 2, false},
        {component::kMethodCheckBuffer, {"QUJD", "c2ln", cert}, 0, true},
        {component::kMethodCheckBufferCms, {"QUJD", "Y21z", "0", ""}, 0, true},
        {component::kMethodFindCertificate, {"", "", "", "", "", "", "Ivanov", "", ""}, 1, false},
        {component::kMethodGetDeviceInfo, {}, 2, false},
        {component::kMethodGetFullDeviceInfo, {}, 1, false},
        {component::kMethodGetDeviceParams, {}, 2, false},
        {component::kMethodLogout, {}, 0, false},
    };
    struct Answer {
        const char* name;
        int status;
        std::string body;
        int result;
    };
    // retcode 0 becomes 700, any other retcode is passed through, a reply without retcode gives
    // -1, and HTTP 500 gives 39321 whatever the body.
    const Answer answers[] = {
        {"retcode 0", 200, "retcode=\"0\"", 700},
        {"retcode 5", 200, "retcode=\"5\"", 5},
        {"retcode -3", 200, "retcode=\"-3\"", -3},
        {"no retcode", 200, "data=\"x\"", -1},
        {"status 500", 500, "retcode=\"1\"", 39321},
    };
    for (const Answer& a : answers) {
        // Every request, whatever its id, gets this reply, so each step of each method sees the
        // same answer.
        emu.Intercept([&](const emulator::RecordedRequest&) {
            return std::optional<emulator::Reply>(emulator::Reply{a.status, a.body, {}, {}, {}, {}});
        });
        for (const Method& m : methods) {
            const Outcome o = Call(m.number, m.texts, m.outputs);
            EXPECT_TRUE(o.answered);
            // The two verification methods give 2 in every case.
            EXPECT_EQ(o.result, m.verification ? 2 : a.result) << a.name << " method " << m.number;
        }
    }
    // None of these answers raises a message box.
    EXPECT_TRUE(boxes.empty());
    // The agent's success: every method gives 0 (the signature checks refuse
    // these made-up values at the agent, so they give 2).
    emu.Intercept({});
    for (const Method& m : methods) {
        const Outcome o = Call(m.number, m.texts, m.outputs);
        EXPECT_EQ(o.result, m.verification ? 2 : 0) << "method " << m.number;
    }
    // An agent that cannot be reached: the unknown-exception box, then 700 (2).
    emu.Stop();
    boxes.clear();
    for (const Method& m : methods) {
        const Outcome o = Call(m.number, m.texts, m.outputs);
        EXPECT_EQ(o.result, m.verification ? 2 : 700) << "method " << m.number;
    }
    // Each method raised exactly one box.
    EXPECT_EQ(boxes.size(), std::size(methods));
}

}  // namespace

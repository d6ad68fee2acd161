/*
 * Checks the agent request functions against FakeAgentTransport, with no sockets involved. Each
 * function must post exactly one body, to the right path and with the right optional header. It
 * must refuse text that would break a form body before anything is posted, and it must read its
 * items out of whatever answer the fake hands back. The fake records each post, replays queued
 * answers or a fallback, and counts logouts and pauses, so every case builds a fresh fake and
 * session. Functions report either by return value or by a thrown int, and ResultOf and RunRequest
 * fold both into one number that a table can compare.
 */
#include "component/agent/AgentRequests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "component/ResultCode.h"
#include "tests/component/agent/FakeAgentTransport.h"

namespace {

using agenttest::FakeAgentTransport;

// One answer that holds every item any request reads.
const char kFullAnswer[] =
    "retcode=\"1\"&sid2=\"S2\"&devcfg=\"VT512\"&ctx_handle=\"H1\"&status=\"2\"&head=\"hd\"&suffix=\"sx\"&data=\"D\"";

// The value-initialised session has only its two ids set, so each expected path shows which id a
// request posts to: "URLID" or "SID".
agent::AgentSession Session() {
    agent::AgentSession s{};
    std::strcpy(s.urlId, "URLID");
    std::strcpy(s.sessionId, "SID");
    return s;
}

// Golden table: each case gives the call, the path, the exact body and the header it must post.
// Spaces, '+', '/', '@' and '%' reach the body exactly as passed, so "12 34+" stays "12 34+" and
// "YW%2bj" stays "YW%2bj".
TEST(AgentRequests, GoldenBodiesPathsAndHeaders) {
    struct Case {
        const char* name;
        std::function<int(FakeAgentTransport&, agent::AgentSession&)> call;
        const char* path;
        const char* body;
        const char* header;  // null: none
    };
    // The output buffers and values are shared by every case and captured by reference in the
    // lambdas. Only their lengths need resetting between cases, and the loop does that.
    char buf[64];
    std::uint64_t size = sizeof buf;
    char head[64], suffix[64];
    std::uint64_t hs = sizeof head, ss = sizeof suffix;
    char ctx[agent::kContextHandleSize];
    std::string text;
    std::vector<std::string> ids;
    int status = 0;
    agent::CertificateSearch search;
    search.cn = "Ivanov I";
    search.ea = "i@x.ru";
    const agent::CertificateSearch none;

    // Item order differs from request to request: LOGIN puts id last, GET_CTX_INFO_H_ID puts it
    // first, and CALC_SIGN_H_ID puts obj_id after it. Each string pins its exact order.
    const Case cases[] = {
        {"LOGIN1", [](auto& t, auto& s) { return agent::RequestLogin1(t, s, -1, ""); }, "URLID",
         "user=-1&pin=&id=LOGIN1", nullptr},
        {"LOGIN", [](auto& t, auto& s) { return agent::RequestLogin(t, s, 3, "12 34+"); }, "URLID",
         "user=3&pin=12 34+&id=LOGIN", nullptr},
        {"GET_SID_URL_ID", [](auto& t, auto& s) { return agent::RequestLogout(t, s.sessionId); }, "SID",
         "id=GET_SID_URL_ID&urlnum=0", nullptr},
        {"GET_SYS_INFO_ID config", [&](auto& t, auto& s) { return agent::RequestSysInfoConfig(t, s.urlId, &text); },
         "URLID", "id=GET_SYS_INFO_ID", nullptr},
        {"GET_SYS_INFO_ID full", [&](auto& t, auto& s) { return agent::RequestSysInfo(t, s.urlId, &text); }, "URLID",
         "id=GET_SYS_INFO_ID", nullptr},
        {"GET_BS_LIST", [&](auto& t, auto& s) { return agent::RequestBusinessSystems(t, s.sessionId, &text); }, "SID",
         "id=GET_BS_LIST", "Content-Type: text/html; charset=windows-1251"},
        {"SET_BS_USE", [](auto& t, auto& s) { return agent::RequestSetBusinessSystem(t, s.sessionId, -7); }, "SID",
         "id=SET_BS_USE&bsid=-7", nullptr},
        {"INIT_SIGN_ID", [](auto& t, auto& s) { return agent::RequestInitSign(t, s.sessionId); }, "SID",
         "id=INIT_SIGN_ID", nullptr},
        {"SET_SIGN_DATA_ID", [](auto& t, auto& s) { return agent::RequestSetSignData(t, s.sessionId, "YW+/Jj==", 2); },
         "SID", "data=YW+/Jj==&blocknum=2&id=SET_SIGN_DATA_ID", nullptr},
        {"CALC_SIGN_ID", [](auto& t, auto& s) { return agent::RequestCalcSign(t, s.sessionId, "obj 1"); }, "SID",
         "obj_id=obj 1&id=CALC_SIGN_ID", nullptr},
        {"GET_SIGN_D_ID", [&](auto& t, auto& s) { return agent::RequestGetSignData(t, s.sessionId, buf, &size); },
         "SID", "id=GET_SIGN_D_ID", nullptr},
        {"INIT_SIGN_H_ID",
         [&](auto& t, auto& s) { return agent::RequestInitSignH(t, s.sessionId, 10000, 1, 0, 2, "o1", ctx); }, "SID",
         "datasize=10000&hascert=1&hasdata=0&mode=2&obj_id=o1&id=INIT_SIGN_H_ID", nullptr},
        {"SET_SIGN_DATA_H_ID",
         [](auto& t, auto& s) { return agent::RequestSetSignDataH(t, s.sessionId, "YW%2bj", 3, "H1"); }, "SID",
         "data=YW%2bj&blocknum=3&ctx_handle=H1&id=SET_SIGN_DATA_H_ID", nullptr},
        {"CALC_SIGN_H_ID with obj_id",
         [](auto& t, auto& s) { return agent::RequestCalcSignH(t, s.sessionId, "H1", "o1"); }, "SID",
         "ctx_handle=H1&id=CALC_SIGN_H_ID&obj_id=o1", nullptr},
        {"CALC_SIGN_H_ID without",
         [](auto& t, auto& s) { return agent::RequestCalcSignH(t, s.sessionId, "H1", std::nullopt); }, "SID",
         "ctx_handle=H1&id=CALC_SIGN_H_ID", nullptr},
        {"GET_CTX_INFO_H_ID",
         [&](auto& t, auto& s) { return agent::RequestContextInfoH(t, s.sessionId, "H1", &status); }, "SID",
         "id=GET_CTX_INFO_H_ID&ctx_handle=H1", nullptr},
        {"GET_SIGN_CMS_H_ID",
         [&](auto& t, auto& s) { return agent::RequestGetSignCmsH(t, s.sessionId, "H1", head, &hs, suffix, &ss); },
         "SID", "ctx_handle=H1&id=GET_SIGN_CMS_H_ID", nullptr},
        {"INIT_CHECK_ID", [](auto& t, auto& s) { return agent::RequestInitCheck(t, s.sessionId); }, "SID",
         "id=INIT_CHECK_ID", nullptr},
        {"SET_CHECK_DATA_ID", [](auto& t, auto& s) { return agent::RequestSetCheckData(t, s.sessionId, "QQ==", 1); },
         "SID", "id=SET_CHECK_DATA_ID&data=QQ==&blocknum=1", nullptr},
        {"CHECK_SIGN_ID", [](auto& t, auto& s) { return agent::RequestCheckSign(t, s.sessionId, "Q0VS+", "U0l/"); },
         "SID", "cert_data=Q0VS+&sign_data=U0l/&id=CHECK_SIGN_ID", nullptr},
        {"INIT_CHECK_H_ID with cert",
         [&](auto& t, auto& s) { return agent::RequestInitCheckH(t, s.sessionId, 1, "Q%2b", "C%3d", ctx); }, "SID",
         "id=INIT_CHECK_H_ID&mode=1&cms_data=Q%2b&cert_data=C%3d", nullptr},
        {"INIT_CHECK_H_ID without",
         [&](auto& t, auto& s) { return agent::RequestInitCheckH(t, s.sessionId, 0, "Q", std::nullopt, ctx); }, "SID",
         "id=INIT_CHECK_H_ID&mode=0&cms_data=Q", nullptr},
        {"SET_CHECK_DATA_H_ID",
         [](auto& t, auto& s) { return agent::RequestSetCheckDataH(t, s.sessionId, "QQ%3d%3d", 1, "H1"); }, "SID",
         "id=SET_CHECK_DATA_H_ID&data=QQ%3d%3d&blocknum=1&ctx_handle=H1", nullptr},
        {"CHECK_SIGN_H_ID with cert",
         [](auto& t, auto& s) { return agent::RequestCheckSignH(t, s.sessionId, "H1", "C+="); }, "SID",
         "id=CHECK_SIGN_H_ID&ctx_handle=H1&cert_data=C+=", nullptr},
        {"CHECK_SIGN_H_ID without",
         [](auto& t, auto& s) { return agent::RequestCheckSignH(t, s.sessionId, "H1", std::nullopt); }, "SID",
         "id=CHECK_SIGN_H_ID&ctx_handle=H1", nullptr},
        {"GET_CTX_INFO_ID", [&](auto& t, auto& s) { return agent::RequestContextInfo(t, s.sessionId, &status); },
         "SID", "id=GET_CTX_INFO_ID", nullptr},
        {"GET_OBJ_LIST_ID", [&](auto& t, auto& s) { return agent::RequestObjectList(t, s.sessionId, &ids); }, "SID",
         "id=GET_OBJ_LIST_ID&obj_type=0", nullptr},
        {"GET_OBJ_CERT_D_ID",
         [&](auto& t, auto& s) { return agent::RequestObjectCertificate(t, s.sessionId, "o 2", buf, &size); }, "SID",
         "id=GET_OBJ_CERT_D_ID&obj_id=o 2", nullptr},
        {"GET_CERT_ID cn and ea",
         [&](auto& t, auto& s) { return agent::RequestFindCertificate(t, s.sessionId, search, &text); }, "SID",
         "id=GET_CERT_ID&cn=Ivanov I&ea=i@x.ru&charset=3", nullptr},
        {"GET_CERT_ID none", [&](auto& t, auto& s) { return agent::RequestFindCertificate(t, s.sessionId, none, &text); },
         "SID", "id=GET_CERT_ID&charset=3", nullptr},
    };
    for (const Case& c : cases) {
        FakeAgentTransport t;
        // The fallback answer holds every item any request reads, so every call can succeed and
        // return 1. Its value-reading steps are then exercised without each case scripting an
        // answer.
        t.fallback = kFullAnswer;
        agent::AgentSession s = Session();
        // RequestGetSignData, RequestObjectCertificate and RequestGetSignCmsH write back the
        // length they used. Without this reset a later case would pass a smaller capacity than its
        // buffer.
        size = sizeof buf;
        hs = sizeof head;
        ss = sizeof suffix;
        EXPECT_EQ(c.call(t, s), 1) << c.name;
        // ASSERT rather than EXPECT, because indexing posted[0] on an empty record would be
        // undefined.
        ASSERT_EQ(t.posted.size(), 1u) << c.name;
        EXPECT_EQ(t.posted[0].path, c.path) << c.name;
        EXPECT_EQ(t.posted[0].body, c.body) << c.name;
        EXPECT_EQ(t.posted[0].header.value_or("<none>"), c.header ? c.header : "<none>") << c.name;
    }
}

// '&', CR, LF and NUL would each split or end a form body. Every call given such text must return
// RC_INVALID_ARGUMENT, post nothing and leave the session id unchanged. RequestFindCertificate
// gets the bad text through its ou field.
TEST(AgentRequests, EveryTextValueThatWouldBreakTheBodyIsRefusedUnsent) {
    char ctx[agent::kContextHandleSize];
    char buf[8];
    std::uint64_t size = sizeof buf;
    std::string text;
    // The length 3 keeps the NUL inside the string; without it the constructor would stop at "a".
    for (const std::string& bad : {std::string("a&b"), std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)}) {
        agent::CertificateSearch search;
        search.ou = bad;
        agent::AgentSession s = Session();
        FakeAgentTransport t;
        EXPECT_EQ(agent::RequestLogin(t, s, 1, bad), rc::RC_INVALID_ARGUMENT);
        EXPECT_EQ(agent::RequestLogin1(t, s, 1, bad), rc::RC_INVALID_ARGUMENT);
        EXPECT_EQ(agent::RequestCalcSign(t, "SID", bad), rc::RC_INVALID_ARGUMENT);
        EXPECT_EQ(agent::RequestInitSignH(t, "SID", 1, 0, 0, 0, bad, ctx), rc::RC_INVALID_ARGUMENT);
        EXPECT_EQ(agent::RequestCalcSignH(t, "SID", "H", bad), rc::RC_INVALID_ARGUMENT);
        EXPECT_EQ(agent::RequestObjectCertificate(t, "SID", bad, buf, &size), rc::RC_INVALID_ARGUMENT);
        EXPECT_EQ(agent::RequestFindCertificate(t, "SID", search, &text), rc::RC_INVALID_ARGUMENT);
        EXPECT_EQ(agent::RequestCheckSign(t, "SID", "C", bad), rc::RC_INVALID_ARGUMENT);
        EXPECT_EQ(agent::RequestSetSignData(t, "SID", bad, 1), rc::RC_INVALID_ARGUMENT);
        EXPECT_TRUE(t.posted.empty());
        EXPECT_STREQ(s.sessionId, "SID");
    }
}

// Only a retcode of "1" with a usable sid2 replaces the session id. A 34-character id fits, a 35th
// character makes it RC_NO_SESSION_ID rather than a cut id, and an empty id, a '/' or a space are
// refused the same way. Without retcode the result is -1.
TEST(AgentRequests, LoginSessionId) {
    struct Case {
        const char* name;
        std::string answer;
        int result;   // or the thrown code
        const char* sessionId;
    };
    // 34 'a's is the longest session id this table expects to be stored.
    const std::string id34(34, 'a');
    const Case cases[] = {
        {"stored", "retcode=\"1\"&sid2=\"abc-1\"", 1, "abc-1"},
        {"34 characters fit", "retcode=\"1\"&sid2=\"" + id34 + "\"", 1, id34.c_str()},
        {"35 are refused, not cut", "retcode=\"1\"&sid2=\"" + id34 + "b\"", rc::RC_NO_SESSION_ID, "SID"},
        {"missing", "retcode=\"1\"", rc::RC_NO_SESSION_ID, "SID"},
        {"empty", "retcode=\"1\"&sid2=\"\"", rc::RC_NO_SESSION_ID, "SID"},
        {"a slash would change the URL", "retcode=\"1\"&sid2=\"ab/../x\"", rc::RC_NO_SESSION_ID, "SID"},
        {"a space", "retcode=\"1\"&sid2=\"a b\"", rc::RC_NO_SESSION_ID, "SID"},
        {"refused login leaves the session", "retcode=\"0\"&sid2=\"new\"", 0, "SID"},
        {"no retcode", "sid2=\"new\"", -1, "SID"},
    };
    for (const Case& c : cases) {
        FakeAgentTransport t;
        t.answers = {c.answer};
        agent::AgentSession s = Session();
        // Some outcomes may be thrown as int rather than returned; both land in got so one
        // expectation covers them.
        int got;
        try {
            got = agent::RequestLogin(t, s, 1, "1234");
        } catch (int code) {
            got = code;
        }
        EXPECT_EQ(got, c.result) << c.name;
        EXPECT_STREQ(s.sessionId, c.sessionId) << c.name;
    }
}

// A request's result, or the code it threw.
int ResultOf(const std::function<int()>& call) {
    try {
        return call();
    } catch (int code) {
        return code;
    }
}

// The outcome of one request function over one answer: its result or the
// code it threw, and what it wrote.
struct Outcome {
    int result;
    std::string output;
};

// Runs one call over a fake that replays only the given answer. The output starts as "<untouched>"
// so a case can show that nothing was written. A thrown int becomes the result, and the output is
// kept as it stood when the throw left the call.
Outcome RunRequest(const std::string& answer, const std::function<int(FakeAgentTransport&, std::string*)>& call) {
    FakeAgentTransport t;
    t.answers = {answer};
    std::string out = "<untouched>";
    try {
        return {call(t, &out), out};
    } catch (int code) {
        return {code, out};
    }
}

// Each case pairs an answer with an adapter that turns the function's output into text. A missing
// item gives 609 and an agent retcode of "0" gives 0, and in both cases nothing is written.
TEST(AgentRequests, AnswerItems) {
    // 16500 bytes is longer than the 16383 a single value keeps. The whole answer is 18 + 16500 +
    // 1 = 16519 bytes, still under the answer limit.
    const std::string long16500(16500, 'x');
    struct Case {
        const char* name;
        std::string answer;
        std::function<int(FakeAgentTransport&, std::string*)> call;
        int result;
        std::string output;
    };
    // The buffer is filled with '#' first. On success the adapter shows the string and the size,
    // which counts the NUL: "SIG=" gives 5. On RC_BUFFER_TOO_SMALL (49) it shows the whole buffer,
    // so "##########|10" proves that nothing was copied and the size was left as given.
    auto signData = [](std::uint64_t capacity) {
        return [capacity](FakeAgentTransport& t, std::string* out) {
            std::vector<char> buf(capacity, '#');
            std::uint64_t size = capacity;
            const int r = agent::RequestGetSignData(t, "SID", buf.data(), &size);
            if (r == 1) *out = std::string(buf.data()) + "|" + std::to_string(size);
            if (r == rc::RC_BUFFER_TOO_SMALL) *out = std::string(buf.begin(), buf.end()) + "|" + std::to_string(size);
            return r;
        };
    };
    // -99 survives only if nothing was stored. The case "x" shows that a status without digits
    // stores 0, not an error.
    auto status = [](FakeAgentTransport& t, std::string* out) {
        int s = -99;
        const int r = ResultOf([&] { return agent::RequestContextInfo(t, "SID", &s); });
        *out = std::to_string(s);
        return r;
    };
    // "old" survives a missing ctx_handle. A longer handle is cut to its first 8 characters:
    // "123456789012" becomes "12345678".
    auto ctxHandle = [](FakeAgentTransport& t, std::string* out) {
        char ctx[agent::kContextHandleSize] = "old";
        const int r = ResultOf([&] { return agent::RequestInitSignH(t, "SID", 1, 0, 0, 0, "o", ctx); });
        *out = ctx;
        return r;
    };
    // The list starts with "kept" to show the ids are appended. Empty pieces between ';' are
    // dropped, so "a;;b;" gives [kept][a][b].
    auto objectList = [](FakeAgentTransport& t, std::string* out) {
        std::vector<std::string> ids = {"kept"};
        const int r = agent::RequestObjectList(t, "SID", &ids);
        out->clear();
        for (const std::string& id : ids) *out += "[" + id + "]";
        return r;
    };
    // On failure only the first byte and the length of each buffer are shown, so "#4#16" means
    // neither buffer nor either length changed. On success both strings and their lengths with NUL
    // appear: "HH|3|SS|3".
    auto cms = [](std::uint64_t headCap) {
        return [headCap](FakeAgentTransport& t, std::string* out) {
            std::vector<char> head(headCap, '#'), suffix(16, '#');
            std::uint64_t hs = headCap, ss = 16;
            const int r = ResultOf(
                [&] { return agent::RequestGetSignCmsH(t, "SID", "H", head.data(), &hs, suffix.data(), &ss); });
            *out = std::string(head.data(), 1) + std::to_string(hs) + std::string(suffix.data(), 1) + std::to_string(ss);
            if (r == 1) *out = std::string(head.data()) + "|" + std::to_string(hs) + "|" + suffix.data() + "|" + std::to_string(ss);
            return r;
        };
    };
    // "PRE" shows that the text is appended, not replaced. The items come out in the fixed order
    // devcfg, rnginitdate, serial, curuser, buildid, whatever order the answer used. A missing
    // item is left out, so text without devcfg starts with '&'.
    auto sysInfo = [](FakeAgentTransport& t, std::string* out) {
        *out = "PRE";
        return agent::RequestSysInfo(t, "U", out);
    };
    auto sysInfoConfig = [](FakeAgentTransport& t, std::string* out) {
        return agent::RequestSysInfoConfig(t, "U", out);
    };
    // bsid and name pairs are matched in either order. Quotes are kept as they came, and a value
    // ends at the next '=', so "bsid=3=4" gives "3".
    auto businessSystems = [](FakeAgentTransport& t, std::string* out) {
        return agent::RequestBusinessSystems(t, "SID", out);
    };
    // In "name inside an earlier item decides", the first "data=" found is inside "mydata=1". The
    // test expects 609, not the later quoted "x".
    const Case cases[] = {
        {"signature copied", "retcode=\"1\"&data=\"SIG=\"", signData(16), 1, "SIG=|5"},
        {"signature fills the buffer exactly", "retcode=\"1\"&data=\"123456789\"", signData(10), 1, "123456789|10"},
        {"signature too long for the buffer", "retcode=\"1\"&data=\"123456789012\"", signData(10), 49,
         "##########|10"},
        {"signature item missing", "retcode=\"1\"&sign=\"x\"", signData(16), 609, "<untouched>"},
        {"agent refusal writes nothing", "retcode=\"0\"&data=\"x\"", signData(16), 0, "<untouched>"},
        {"own agent code", "retcode=\"-3\"", signData(16), -3, "<untouched>"},
        {"a value is cut to 16383", "retcode=\"1\"&data=\"" + long16500 + "\"", signData(20000), 1,
         std::string(16383, 'x') + "|16384"},
        {"name inside an earlier item decides", "retcode=\"1\"&mydata=1&data=\"x\"", signData(16), 609,
         "<untouched>"},
        {"value without closing quote runs to the end", "retcode=\"1\"&data=\"abc", signData(16), 1, "abc|4"},
        {"status", "retcode=\"1\"&status=\"3\"", status, 1, "3"},
        {"status without digits", "retcode=\"1\"&status=\"x\"", status, 1, "0"},
        {"status missing", "retcode=\"1\"", status, 609, "-99"},
        {"ctx_handle cut to 8", "retcode=\"1\"&ctx_handle=\"123456789012\"", ctxHandle, 1, "12345678"},
        {"ctx_handle missing", "retcode=\"1\"", ctxHandle, 609, "old"},
        {"ids split at ';' and appended", "retcode=\"1\"&data=\"a;;b;\"", objectList, 1, "[kept][a][b]"},
        {"id list missing", "retcode=\"1\"", objectList, 609, "<untouched>"},
        {"head and suffix", "retcode=\"1\"&head=\"HH\"&suffix=\"SS\"", cms(16), 1, "HH|3|SS|3"},
        {"head too long writes neither", "retcode=\"1\"&head=\"HHHHHHHHH\"&suffix=\"SS\"", cms(4), 49, "#4#16"},
        {"suffix missing writes neither", "retcode=\"1\"&head=\"HH\"", cms(16), 609, "#16#16"},
        {"devcfg replaces", "retcode=\"1\"&devcfg=\"VT512BU\"", sysInfoConfig, 1, "VT512BU"},
        {"devcfg missing", "retcode=\"1\"", sysInfoConfig, 609, "<untouched>"},
        {"device text in the answer's form, appended",
         "retcode=\"1\"&buildid=\"b7\"&devcfg=\"VT5\"&curuser=\"u\"&rnginitdate=\"d\"&serial=\"s\"", sysInfo, 1,
         "PREdevcfg=\"VT5\"&rnginitdate=\"d\"&serial=\"s\"&curuser=\"u\"&buildid=\"b7\""},
        {"device text without devcfg starts with '&'", "retcode=\"1\"&serial=\"s1\"&buildid=\"b1\"", sysInfo, 1,
         "PRE&serial=\"s1\"&buildid=\"b1\""},
        {"business systems, id first", "retcode=\"1\"&bsid=1&name=A&bsid=2&name=B", businessSystems, 1,
         "Business Systems {\r\n1: A,\r\n2: B\r\n}"},
        {"business systems, name first", "retcode=\"1\"&name=A&bsid=1&name=B&bsid=2", businessSystems, 1,
         "Business Systems {\r\n1: A,\r\n2: B\r\n}"},
        {"business systems, quoted values stay quoted", "retcode=\"1\"&bsid=\"7\"&name=\"X\"", businessSystems, 1,
         "Business Systems {\r\n\"7\": \"X\"\r\n}"},
        {"business systems, a value stops at '='", "retcode=\"1\"&bsid=3=4&name=N", businessSystems, 1,
         "Business Systems {\r\n3: N\r\n}"},
        {"business systems, none named", "retcode=\"1\"", businessSystems, 1, "Business Systems {\r\n}"},
        {"business systems, refused", "retcode=\"0\"&bsid=1&name=A", businessSystems, 0, "<untouched>"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunRequest(c.answer, c.call);
        EXPECT_EQ(o.result, c.result) << c.name;
        EXPECT_EQ(o.output, c.output) << c.name;
    }
}

// The fake's transport failure must surface as a thrown int, 39321 plus whatever socket error the
// fake reports at that moment: 39321 + 10061 here.
TEST(AgentRequests, TransportOutcomes) {
    // A status other than 200 throws 39321 plus the socket error of the moment.
    FakeAgentTransport t;
    t.sendResult = 0;
    t.socketError = 10061;
    try {
        agent::RequestInitSign(t, "SID");
        ADD_FAILURE() << "no throw";
    } catch (int code) {
        EXPECT_EQ(code, 39321 + 10061);
    }
    // An answer too big for the answer buffer is 49, and nothing is read.
    FakeAgentTransport big;
    // 17000 'z's plus the items make the answer longer than the answer buffer, so the call returns
    // 49 before any item is read and buf keeps "old".
    big.answers = {"retcode=\"1\"&data=\"" + std::string(17000, 'z') + "\""};
    char buf[8] = "old";
    std::uint64_t size = sizeof buf;
    EXPECT_EQ(agent::RequestGetSignData(big, "SID", buf, &size), rc::RC_BUFFER_TOO_SMALL);
    EXPECT_STREQ(buf, "old");
    // The largest answer that fits: 16999 bytes and the NUL.
    FakeAgentTransport edge;
    // "retcode=\"5\"" is 11 bytes, and 16988 spaces bring it to 16999. The answer is accepted and
    // its own retcode 5 is returned.
    edge.answers = {"retcode=\"5\"" + std::string(16999 - 11, ' ')};
    EXPECT_EQ(agent::RequestInitSign(edge, "SID"), 5);
}

// Only a retcode of "1" with a data item leads to the transport logout, followed by one pause of
// 2000. A refusal returns 0 and a missing data item throws, with no logout in either case. A
// failed logout throws RC_LOGOUT_FAILED and pauses nothing, so the pause follows only a logout
// that succeeded.
TEST(AgentRequests, Logout) {
    FakeAgentTransport t;
    t.answers = {"retcode=\"1\"&data=\"u\""};
    EXPECT_EQ(agent::RequestLogout(t, "SID"), 1);
    EXPECT_EQ(t.logouts, 1);
    EXPECT_EQ(t.pauses, (std::vector<long long>{2000}));

    FakeAgentTransport refused;
    refused.answers = {"retcode=\"0\"&data=\"u\""};
    EXPECT_EQ(agent::RequestLogout(refused, "SID"), 0);
    EXPECT_EQ(refused.logouts, 0);

    FakeAgentTransport noData;
    noData.answers = {"retcode=\"1\""};
    EXPECT_THROW(agent::RequestLogout(noData, "SID"), int);
    EXPECT_EQ(noData.logouts, 0);

    FakeAgentTransport failed;
    failed.answers = {"retcode=\"1\"&data=\"u\""};
    failed.logoutResult = 0;
    try {
        agent::RequestLogout(failed, "SID");
        ADD_FAILURE() << "no throw";
    } catch (int code) {
        EXPECT_EQ(code, rc::RC_LOGOUT_FAILED);
    }
    EXPECT_TRUE(failed.pauses.empty());
}

}  // namespace

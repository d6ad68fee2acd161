// The Orvashost of this build (PE32 or x86_64) under Wine, driven frame by
// frame as a browser drives it.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "HostProcess.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/MessageType.h"
#include "tests/support/FileText.h"

namespace {

// The reply to each Init. Sending an Init and getting this back also shows that the message before
// it got no answer.
const char kInitReply[] = R"({"retVal":true,"type":1})";

Json::Value json(const std::string& text) {
    Json::Value value;
    // Only the first 200 characters are reported, since frames here can be megabytes.
    EXPECT_TRUE(parseJson(text, value)) << text.substr(0, 200);
    return value;
}

// The next frame; larger than browsers take (Chrome and Firefox close the
// port above 1 MiB: their number, not the host's margin) fails the test.
std::string readFrame(HostProcess& host) {
    std::string text = host.read();
    EXPECT_LE(text.size(), 1048576u);
    return text;
}

// Reads one answer, joining a Chunk series when one comes.
std::string readAnswer(HostProcess& host, std::size_t* frameCount = nullptr) {
    std::string first = readFrame(host);
    std::size_t frames = 1;
    const Json::Value head = json(first);
    // A Chunk head carries part 1 and the count. Parts 2..count must follow in order, and each
    // frame must stay within MaxUnchunkedLength. Their joined text stands in for the answer.
    if (head["type"].asInt() == static_cast<int>(MessageType::Chunk)) {
        std::string joined = head["chunk"].asString();
        const unsigned count = head["count"].asUInt();
        EXPECT_EQ(1u, head["num"].asUInt());
        for (unsigned n = 2; n <= count; ++n) {
            const std::string text = readFrame(host);
            EXPECT_LE(text.size(), MaxUnchunkedLength);
            const Json::Value chunk = json(text);
            EXPECT_EQ(n, chunk["num"].asUInt());
            EXPECT_EQ(count, chunk["count"].asUInt());
            joined += chunk["chunk"].asString();
        }
        first = joined;
        frames = count;
    }
    if (frameCount != nullptr) *frameCount = frames;
    return first;
}

// The MethodResult the service sends for "init" carrying `pad` back.
std::string initResult(unsigned clsId, const std::string& pad) {
    // The MethodResult shape of the setLocale reply below, with pad carried back. The test
    // compares whole texts, so each key counts.
    Json::Value reply(Json::objectValue);
    reply["cls_id"] = clsId;
    reply["method"] = "init";
    reply["pad"] = pad;
    reply["params"] = Json::Value(Json::arrayValue);
    reply["properties"] = Json::Value(Json::objectValue);
    reply["retVal"] = Json::Value();
    reply["type"] = 3;
    reply["writable_properties"] = Json::Value(Json::arrayValue);
    return compactJson(reply);
}

// The matching call: "init" on clsId, with pad as an extra field that the result carries back.
std::string initCall(unsigned clsId, const std::string& pad) {
    Json::Value call(Json::objectValue);
    call["type"] = 2;
    call["cls_id"] = clsId;
    call["method"] = "init";
    call["params"] = Json::Value(Json::arrayValue);
    call["pad"] = pad;
    return compactJson(call);
}

// With no origin argument, the host writes no frame and exits with 1.
TEST(HostSession, WithoutAnArgumentItEndsWithOneAndWritesNothing) {
    HostProcess host(L"Orvashost.exe", {});
    ASSERT_TRUE(host.started());
    host.send(R"({"type":0})");
    std::string text;
    EXPECT_FALSE(host.read(text));
    EXPECT_EQ(1u, host.wait());
}

// The first create gets cls_id 1 and returns the query_id. After a second Init the next create
// gets 3, and type 12 ends the host with exit code 0.
TEST(HostSession, InitCreateAndTheirIds) {
    HostProcess host(L"Orvashost.exe");
    host.send(R"({"type":0,"version":"8.3.24","userAgent":"Mozilla/5.0 Chrome/120"})");
    const std::string reply = host.read();
    EXPECT_EQ(kInitReply, reply);
    host.send(R"({"type":4,"create":"AddInServiceEx","query_id":77})");
    EXPECT_EQ(R"({"cls_id":1,"cls_name":"AddInServiceEx","methods":["createInstance","init","loadAddIn","releaseObject","setLocale"],"properties":{},"query_id":77,"type":5,"writable_properties":[]})",
              host.read());
    host.send(R"({"type":0})");
    EXPECT_EQ(kInitReply, host.read());
    host.send(R"({"type":4,"create":"AddInServiceEx"})");
    EXPECT_EQ(3u, json(host.read())["cls_id"].asUInt());
    host.send(R"({"type":12})");
    EXPECT_EQ(0u, host.wait());
}

TEST(HostSession, ErrorsBeforeAndAfterASuccessfulCall) {
    HostProcess host(L"Orvashost.exe");
    host.send(R"({"type":0})");
    host.read();
    struct Step {
        const char* message;
        const char* reply;  // null: none; the next Init's reply shows that
    };
    // Error replies repeat the query_id of the last call that carried one: 5 at first, then 6
    // after the tagged success.
    const Step steps[] = {
        {R"({"type":2,"cls_id":0,"method":"setLocale","query_id":5})",
         R"({"cls_id":0,"error_descr":"Invalid arguments","error_num":1,"query_id":5,"type":11})"},
        {R"({"type":2,"cls_id":0,"method":"setLocale","params":null})",
         R"({"cls_id":0,"error_descr":"Invalid arguments","error_num":2,"query_id":5,"type":11})"},
        {R"({"type":2,"cls_id":0,"method":7,"params":[]})",
         R"({"cls_id":0,"error_descr":"Invalid arguments","error_num":2,"query_id":5,"type":11})"},
        {R"({"type":2,"cls_id":0,"method":"setLocale","params":[5]})",
         R"({"cls_id":0,"error_descr":"Invalid arguments","error_num":1,"query_id":5,"type":11})"},
        {R"({"type":2,"cls_id":0,"method":"nosuch","params":[]})", nullptr},
        {R"({"type":2,"cls_id":0,"method":"setLocale","params":["ru_RU"],"query_id":6,"tag":"t"})",
         R"({"cls_id":0,"method":"setLocale","params":["ru_RU"],"properties":{},"query_id":6,"retVal":null,"tag":"t","type":3,"writable_properties":[]})"},
        // After success the stage is 1: the type check now shows 1.
        {R"({"type":2,"cls_id":0,"method":7,"params":[]})",
         R"({"cls_id":0,"error_descr":"Invalid arguments","error_num":1,"query_id":6,"type":11})"},
        {R"({"type":8,"cls_id":0,"property":"x"})", nullptr},
        {R"({"type":8,"cls_id":0})",
         R"({"cls_id":0,"error_descr":"Invalid arguments","error_num":8,"query_id":6,"type":11})"},
        {R"({"type":2,"cls_id":0,"method":"releaseObject","params":[]})",
         R"({"cls_id":0,"error_descr":"Invalid arguments","error_num":1,"query_id":6,"type":11})"},
        {R"({"type":2,"cls_id":9,"method":"init","params":[]})", nullptr},
    };
    // A null reply is checked by sending Init. Only an Init reply may come next, which shows that
    // nothing was written for the step.
    for (const Step& s : steps) {
        host.send(s.message);
        if (s.reply != nullptr) {
            EXPECT_EQ(s.reply, host.read()) << s.message;
        } else {
            host.send(R"({"type":0})");
            EXPECT_EQ(kInitReply, host.read()) << s.message;
        }
    }
}

// After cls 1 releases itself and a type 10 goes to cls 0, calls on either object produce no
// frame, so the Init reply comes first.
TEST(HostSession, ReleasedObjectsAnswerNothing) {
    HostProcess host(L"Orvashost.exe");
    host.send(R"({"type":0})");
    host.read();
    host.send(R"({"type":0})");
    host.read();
    // The service releases itself: the reply still comes.
    host.send(R"({"type":2,"cls_id":1,"method":"releaseObject","params":[{"cls_id":1}],"query_id":3})");
    EXPECT_EQ(3, json(host.read())["type"].asInt());
    host.send(R"({"type":10,"cls_id":0})");
    host.send(R"({"type":2,"cls_id":0,"method":"init","params":[]})");
    host.send(R"({"type":2,"cls_id":1,"method":"init","params":[]})");
    host.send(R"({"type":0})");
    EXPECT_EQ(kInitReply, host.read());
}

TEST(HostSession, ChunkingAtTheLimitAndBeyond) {
    HostProcess host(L"Orvashost.exe");
    host.send(R"({"type":0})");
    host.read();
    // base is the length of the result with an empty pad. A pad of MaxUnchunkedLength - base makes
    // the result exactly the limit, which fits in one frame; one byte more needs two.
    const std::size_t base = initResult(0, "").size();
    struct Case {
        const char* name;
        std::string pad;
        std::size_t frames;  // 0: more than one
    };
    std::string escaped;
    while (escaped.size() < 3 * 1024 * 1024) escaped += "\"\\Пи\x01 ";
    const Case cases[] = {
        {"exactly the limit", std::string(MaxUnchunkedLength - base, 'a'), 1},
        {"one byte over", std::string(MaxUnchunkedLength - base + 1, 'b'), 2},
        {"3 MB plain", std::string(3 * 1024 * 1024, 'c') + "end", 0},
        {"3 MB escaped", escaped, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.send(initCall(0, c.pad));
        std::size_t frames = 0;
        const std::string answer = readAnswer(host, &frames);
        EXPECT_TRUE(answer == initResult(0, c.pad)) << answer.size();
        // frames 0 only requires more than two frames.
        if (c.frames != 0)
            EXPECT_EQ(c.frames, frames);
        else
            EXPECT_GT(frames, 2u);
    }
}

TEST(HostSession, BadFramesLeaveItAnswering) {
    HostProcess host(L"Orvashost.exe");
    // Frames that are not arrays, have a string type, are cut short, are not JSON, or have a
    // negative, huge or array value get no answer. The Init after them still does.
    for (const char* bad : {"[1,2]", "{\"type\":\"0\"}", "{\"type\":0,\"version\":", "not json",
                            "{\"type\":2,\"cls_id\":-3}", "{\"type\":1e40}", "{\"type\":2,\"cls_id\":[0]}"})
        host.send(bad);
    // The JSON is followed by a NUL byte and trailing text, and the Init reply still comes.
    host.send(std::string(R"({"type":0})") + std::string(1, '\0') + "tail");
    EXPECT_EQ(kInitReply, host.read());
    // A fractional type of 2.9 is answered as a call, with a MethodResult of type 3.
    host.send(R"({"type":2.9,"cls_id":0,"method":"init","params":[],"query_id":1})");
    EXPECT_EQ(3, json(host.read())["type"].asInt());
    // A length far beyond what follows: the input ends inside the body.
    host.sendRaw(std::string("\xff\xff\xff\xff", 4) + R"({"type":0})");
    EXPECT_EQ(0u, host.wait());
}

TEST(HostSession, TruncatedLengthIsTheEndOfInput) {
    HostProcess host(L"Orvashost.exe");
    host.send(R"({"type":0})");
    EXPECT_EQ(kInitReply, host.read());
    // Only two of the four prefix bytes arrive before wait closes the input; the host still exits
    // with 0.
    host.sendRaw(std::string("\x05\x00", 2));
    EXPECT_EQ(0u, host.wait());
}

std::wstring makeTempFolder() {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    // The process id and tick count keep the folders of parallel test programs apart.
    std::wstring folder = std::wstring(base) + L"orvashost-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                          std::to_wstring(::GetTickCount());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

TEST(HostSession, LogFileOnlyWhenPresentAndWithoutValues) {
    const std::wstring folder = makeTempFolder();
    const std::wstring log = folder + L"\\Orvashost.exe.txt";
    {
        HostProcess host(L"Orvashost.exe", {L"x"}, folder);
        host.send(R"({"type":0})");
        host.read();
        EXPECT_EQ(0u, host.wait());
    }
    // The first run finds no log file and leaves none behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(log.c_str()));  // never created

    { std::ofstream(std::filesystem::path(log), std::ios::binary) << "earlier run\r\n"; }
    {
        HostProcess host(L"Orvashost.exe", {L"x"}, folder);
        host.send(R"({"type":0,"version":"8.3"})");
        host.read();
        host.send(R"({"type":2,"cls_id":0,"method":"setLocale","params":["PIN-4711"],"query_id":1})");
        host.read();
        host.send(R"({"type":2,"cls_id":0,"method":"setLocale","params":[7]})");
        host.read();
        EXPECT_EQ(0u, host.wait());
    }
    const std::string text = testsupport::fileText(log);
    // The locale value sent as a parameter must not reach the log; params and retVal appear as
    // "<withheld>".
    EXPECT_EQ(std::string::npos, text.find("PIN-4711"));
    EXPECT_EQ(std::string::npos, text.find("earlier run"));
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Splits on CRLF; any text after the last CRLF is dropped.
    for (std::size_t br; (br = text.find("\r\n", at)) != std::string::npos; at = br + 2) lines.push_back(text.substr(at, br - at));
    ASSERT_EQ(8u, lines.size()) << text;
    EXPECT_EQ("Working...", lines[0]);
    EXPECT_EQ(R"({"type":0,"version":"8.3"})", lines[1]);
    EXPECT_EQ(R"({"retVal":"<withheld>","type":1})", lines[2]);
    EXPECT_EQ(R"({"cls_id":0,"method":"setLocale","params":"<withheld>","query_id":1,"type":2})", lines[3]);
    EXPECT_EQ(R"({"cls_id":0,"error_descr":"Invalid arguments","error_num":1,"query_id":1,"type":11})", lines[6]);
    EXPECT_EQ("stdin closed", lines[7]);
    ::DeleteFileW(log.c_str());
    ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

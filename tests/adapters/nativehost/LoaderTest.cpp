// The service's loader and createInstance, in a host process whose folder
// holds the test component under the component library's file name.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "HostProcess.h"
#include "adapters/nativehost/JsonText.h"
#include "tests/support/FileText.h"

namespace {

// Only the first 300 characters of a failing text go into the message, so long replies do not
// flood the output.
Json::Value json(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(parseJson(text, value)) << text.substr(0, 300);
    return value;
}

// A folder with Orvashost.exe and, unless told otherwise, the test
// component as its component library; removed at the end.
class HostFolder {
public:
    // Each instance makes its own temporary folder, named from the process id and a serial number,
    // so tests never share one. It copies the host executable there and, when asked, the chosen
    // test build under the library file name the host loads.
    explicit HostFolder(bool withComponent = true, const wchar_t* component = L"orvashost_test_component.dll") {
        wchar_t base[MAX_PATH];
        ::GetTempPathW(MAX_PATH, base);
        static int serial = 0;
        folder_ = std::wstring(base) + L"orvashost-loader-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++serial) + L"\\";
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(ownFolder() + L"Orvashost.exe", folder_ + L"Orvashost.exe");
        if (withComponent)
            std::filesystem::copy_file(ownFolder() + component, folder_ + L"Pellucore64.dll");
    }
    // Removal errors are ignored so that the destructor never throws.
    ~HostFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::wstring host() const { return folder_ + L"Orvashost.exe"; }
    std::wstring path() const { return folder_; }

private:
    std::wstring folder_;
};

// The request is addressed to the service, cls_id 0, with the add-in name and a URL text as its
// two parameters.
std::string loadAddIn(const char* name, int queryId = 1) {
    return std::string(R"({"type":2,"cls_id":0,"method":"loadAddIn","params":[")") + name + R"(","any url"],"query_id":)" +
           std::to_string(queryId) + "}";
}

std::string createInstance(const char* fullName) {
    return std::string(R"({"type":2,"cls_id":0,"method":"createInstance","params":[")") + fullName + R"("]})";
}

// Each test sends init first and requires these exact reply bytes before any other message.
void init(HostProcess& host) {
    host.send(R"({"type":0})");
    ASSERT_EQ(R"({"retVal":true,"type":1})", host.read());
}

TEST(Loader, OneSitePerClassWithEmptyItemsAndDuplicates) {
    HostFolder folder;
    // The class list holds an empty item and a duplicate. Each item gets its own registerClassName
    // call, named as the load name, a dot and the item, in list order, before the load reply.
    HostProcess host(folder.host(), {L"x"}, L"", {L"TESTCOMP_CLASSES=A||B|A"});
    init(host);
    host.send(loadAddIn("Sign", 10));
    for (const char* full : {"Sign.A", "Sign.", "Sign.B", "Sign.A"}) {
        const Json::Value call = json(host.read());
        EXPECT_EQ("registerClassName", call["method"].asString());
        EXPECT_EQ(full, call["params"][0].asString());
    }
    // The reply lists all four names, with the duplicate kept.
    const Json::Value reply = json(host.read());
    EXPECT_EQ(json(R"({"retVal":true,"classes_name":["Sign.A","Sign.","Sign.B","Sign.A"]})"), reply["retVal"]);
    // Sites 1, 2 and 3 are recorded; 4 duplicated Sign.A and is gone.
    host.send(R"({"type":2,"cls_id":4,"method":"done","params":[]})");
    // Sign.B resolves to site 3, a site recorded at load time.
    host.send(createInstance("Sign.B"));
    const Json::Value site = json(host.read())["retVal"];
    EXPECT_EQ(3u, site["cls_id"].asUInt());
    EXPECT_EQ("AddInSite", site["cls_name"].asString());
    EXPECT_TRUE(site["AddnInfo"]["AutoFill"].asBool());
    // Version 2000: the load-time site went out; the next is a new one.
    host.send(createInstance("Sign.B"));
    EXPECT_EQ(5u, json(host.read())["retVal"]["cls_id"].asUInt());
    // Loading the same name again: success at once, nobody told.
    host.send(loadAddIn("Sign", 11));
    EXPECT_EQ(Json::Value(true), json(host.read())["retVal"]);
    // Type 12 ends the host, which exits with code 0.
    host.send(R"({"type":12})");
    EXPECT_EQ(0u, host.wait());
}

TEST(Loader, EmptyNameAndEmptyClassList) {
    HostFolder folder;
    HostProcess host(folder.host(), {L"x"}, L"", {L"TESTCOMP_CLASSES="});
    init(host);
    host.send(loadAddIn(""));
    // An empty class list still produces one class with an empty name, so the load name alone plus
    // a dot gives "".
    EXPECT_EQ("", json(host.read())["params"][0].asString());  // one site, class and extension ""
    EXPECT_EQ(json(R"({"retVal":true,"classes_name":[""]})"), json(host.read())["retVal"]);
}

TEST(Loader, WithoutGetClassNamesTheLibraryPathIsTheClass) {
    HostFolder folder(true, L"orvashost_test_component_without_GetClassNames.dll");
    HostProcess host(folder.host());
    init(host);
    host.send(loadAddIn("S"));
    // The test component's extension name is the class name it was made with.
    std::wstring path = folder.path() + L"Pellucore64.dll";
    std::string expected = "S.";
    for (const wchar_t c : path) expected += static_cast<char>(c);
    EXPECT_EQ(expected, json(host.read())["params"][0].asString());
    // The load reply, type 3, follows the single registration.
    EXPECT_EQ(3, json(host.read())["type"].asInt());
}

TEST(Loader, CreateInstanceAfterTheLoadSiteWasReleased) {
    HostFolder folder;
    HostProcess host(folder.host());
    init(host);
    host.send(loadAddIn("S"));
    EXPECT_EQ("S.TestClass", json(host.read())["params"][0].asString());
    host.read();
    // Type 10 releases site 1, the load-time site. createInstance still works and gives site 2,
    // while a class name that was never registered is refused as invalid arguments.
    host.send(R"({"type":10,"cls_id":1})");
    host.send(createInstance("S.TestClass"));
    EXPECT_EQ(2u, json(host.read())["retVal"]["cls_id"].asUInt());
    host.send(createInstance("S.Other"));
    EXPECT_EQ("Invalid arguments", json(host.read())["error_descr"].asString());
}

TEST(Loader, ArgumentErrorsAndAMissingLibrary) {
    {
        HostFolder folder;
        HostProcess host(folder.host());
        init(host);
        // A missing URL, a non-text URL, a null name and a numeric name each give the
        // invalid-arguments error.
        for (const char* params : {R"(["Sign"])", R"(["Sign",5])", R"([null,"u"])", R"([7,"u"])"}) {
            host.send(std::string(R"({"type":2,"cls_id":0,"method":"loadAddIn","params":)") + params + "}");
            EXPECT_EQ("Invalid arguments", json(host.read())["error_descr"].asString()) << params;
        }
    }
    HostFolder empty(false);
    { std::ofstream(std::filesystem::path(empty.path() + L"Orvashost.exe.txt")); }
    {
        HostProcess host(empty.host(), {L"x"}, empty.path());
        init(host);
        host.send(loadAddIn("Sign"));
        // A missing library is answered with false rather than an error message, and the host
        // still exits with 0.
        EXPECT_EQ(Json::Value(false), json(host.read())["retVal"]);
        EXPECT_EQ(0u, host.wait());
    }
    const std::string log = testsupport::fileText(empty.path() + L"Orvashost.exe.txt");
    EXPECT_NE(std::string::npos, log.find("\r\nFailed load addin\r\n"));
}

TEST(Loader, ARefusedLoadIsAnErrorAndItsSiteIsGone) {
    HostFolder folder;
    // The variable sets a mode for the test component. The reply is a type 11 error that echoes
    // query_id 1, and the site made for the load is removed.
    HostProcess host(folder.host(), {L"x"}, L"", {L"TESTCOMP_MODE=init-false"});
    init(host);
    host.send(loadAddIn("Sign"));
    EXPECT_EQ(json(R"({"cls_id":0,"error_descr":"Unknown exception","error_num":1,"query_id":1,"type":11})"),
              json(host.read()));
    host.send(R"({"type":2,"cls_id":1,"method":"done","params":[]})");  // no such site any more
    // The init reply shows the host is still running after the call to the removed site.
    host.send(R"({"type":0})");
    EXPECT_EQ(R"({"retVal":true,"type":1})", host.read());
}

TEST(Loader, WhatTheComponentPrintsNeverReachesTheChannel) {
    HostFolder folder;
    HostProcess host(folder.host());
    init(host);
    host.send(loadAddIn("S"));
    host.read();
    host.read();
    host.send(R"({"type":2,"cls_id":1,"method":"callExt","params":["Print"],"query_id":9})");
    // The reply must match this exact text, so any output the component prints, if it reached the
    // channel, would break the match.
    EXPECT_EQ(R"({"cls_id":1,"method":"callExt","params":["Print"],"properties":{},"query_id":9,"retVal":null,"type":3,"writable_properties":[]})",
              host.read());
    // After the service releases site 1, a call to it gets no reply, so the next frame read is the
    // init answer.
    host.send(R"({"type":2,"cls_id":0,"method":"releaseObject","params":[{"cls_id":1}]})");
    EXPECT_EQ(3, json(host.read())["type"].asInt());
    host.send(R"({"type":2,"cls_id":1,"method":"callExt","params":["Print"]})");
    host.send(R"({"type":0})");
    EXPECT_EQ(R"({"retVal":true,"type":1})", host.read());
    EXPECT_EQ(0u, host.wait());
}

}  // namespace

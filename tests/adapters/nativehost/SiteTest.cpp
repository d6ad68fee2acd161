// A site in the test's own process over the test component: member tables,
// the by-reference grid, properties, callbacks, load failures, and the
// host's memory balanced after every scenario.

#include "HostFixture.h"

#include <windows.h>

#include "HostProcess.h"
#include "adapters/common/HostHeap.h"
#include "adapters/nativehost/AdapterNative.h"
#include "adapters/nativehost/AddInSite.h"
#include "adapters/nativehost/MessageLoop.h"
#include "adapters/nativehost/SiteMessageBox.h"

namespace {

// The variant suffix picks a build of the test component, some of them lacking an export.
std::wstring componentPath(const wchar_t* variant = L"") {
    return ownFolder() + L"orvashost_test_component" + variant + L".dll";
}

// Runs each test against a real component library. The TESTCOMP_MODE variable is cleared on both
// sides of every test so one test's mode cannot leak into the next. The host heap block count
// taken in SetUp must be matched in TearDown.
class Site : public HostFixture {
protected:
    void SetUp() override {
        ::SetEnvironmentVariableW(L"TESTCOMP_MODE", nullptr);
        HostFixture::SetUp();
        blocksBefore_ = hostHeapBlocksInUse();
    }
    void TearDown() override {
        // This comes before the count, because sites still alive would otherwise hold their blocks
        // and look like a leak.
        ObjectRegistry::instance().resetForTest();
        // Every text and blob either side allocated is given back.
        EXPECT_EQ(blocksBefore_, hostHeapBlocksInUse());
        ::SetEnvironmentVariableW(L"TESTCOMP_MODE", nullptr);
        HostFixture::TearDown();
    }
    AddInSite* makeSite(const std::wstring& path = componentPath(), bool getInfo = true) {
        AddInSite* site = ObjectRegistry::instance().create<AddInSite>();
        site->initialize(L"TestClass", getInfo, 2, path);
        return site;
    }
    // The page's CallMethod of a site method; what the host sends back.
    std::vector<Json::Value> call(AddInSite* site, const std::string& method, const std::string& params) {
        return callMethod(site->clsId(), method, params);
    }
    // Expects exactly one message. On any other count it records a failure and returns null, so
    // the test can go on.
    Json::Value result(AddInSite* site, const std::string& method, const std::string& params) {
        const auto sent = call(site, method, params);
        if (sent.size() != 1) {
            ADD_FAILURE() << sent.size() << " messages for " << method << params;
            return Json::Value();
        }
        return sent[0];
    }
    long blocksBefore_ = 0;
};

// The component reports 8 methods and 5 properties. The "Actual" counts are what the site kept.
// The site's own methods are the four listed, separate from the component's. ByRef has 3
// parameters, and only parameter 0 has no default.
TEST_F(Site, DescriptionOfTheTestComponent) {
    AddInSite* site = makeSite();
    EXPECT_EQ(2000, site->componentVersion());
    const Json::Value d = site->describe();
    EXPECT_EQ(json(R"(["callExt","done","getPropertyValue","setPropertyValue"])"), d["methods"]);
    EXPECT_EQ("AddInSite", d["cls_name"].asString());
    const Json::Value& info = d["AddnInfo"];
    EXPECT_TRUE(info["AutoFill"].asBool());
    EXPECT_EQ(8, info["nMethods"].asInt());
    EXPECT_EQ(7, info["nMethodsActual"].asInt());  // the one with an empty Russian name is left out
    EXPECT_EQ(5, info["nProps"].asInt());
    EXPECT_EQ(4, info["nPropsActual"].asInt());
    EXPECT_EQ(json(R"({"hasRetVal":true,"methodName":["ByRef","ПоСсылке"],"nParams":3,
                       "params":[{"hasDefVal":false,"num":0},{"hasDefVal":true,"num":1},{"hasDefVal":true,"num":2}]})"),
              info["methods"][0]);
    EXPECT_EQ(json(R"({"propName":["ReadOnly","ТолькоЧтение"],"redable":true,"writable":false})"), info["properties"][0]);
    EXPECT_EQ(json(R"({"propName":["WriteOnly","ТолькоЗапись"],"redable":false,"writable":true})"), info["properties"][3]);
    // Russian names go out as \u escapes only.
    EXPECT_NE(std::string::npos, compactJson(info).find(R"("\u041f\u043e\u0421\u0441\u044b\u043b\u043a\u0435")"));
}

// callExt takes the component method's name first and its arguments after. The reply's params hold
// the name followed by the values the component wrote back. Texts come back prefixed "outN:", 5
// comes back as 10, missing parameters get defaults, and an argument beyond the 3 parameters comes
// back null.
TEST_F(Site, ByReferenceGrid) {
    AddInSite* site = makeSite();
    struct Case {
        const char* params;   // the callExt params after the name
        const char* after;    // "params" of the reply
        const char* seen;     // the types the component got (22 text, 3 int)
    };
    const Case cases[] = {
        {R"([])", R"(["ByRef"])", "0;22;3;"},                          // defaults for 1 and 2
        {R"(["a"])", R"(["ByRef","out0:a"])", "22;22;3;"},
        {R"(["a",5])", R"(["ByRef","out0:a",10])", "22;3;3;"},
        {R"(["a",5,"c"])", R"(["ByRef","out0:a",10,"out2:c"])", "22;3;22;"},
        {R"(["a",5,"c","extra"])", R"(["ByRef","out0:a",10,"out2:c",null])", "22;3;22;"},
        {R"([null,true])", R"(["ByRef",0,1])", "1;11;3;"},
    };
    for (const Case& c : cases) {
        // Splices the case's arguments after "ByRef". For example, ["a",5] gives the inner text
        // "a",5 and so ["ByRef","a",5]. An empty [] gives ["ByRef"].
        const std::string inner(c.params + 1, std::strlen(c.params) - 2);
        const std::string params = std::string(R"(["ByRef")") + (inner.empty() ? "" : "," + inner) + "]";
        const Json::Value reply = result(site, "callExt", params);
        EXPECT_EQ(json(c.after), reply["params"]) << c.params;
        EXPECT_EQ(c.seen, reply["retVal"].asString()) << c.params;
    }
    // A method without parameters keeps what it was given.
    EXPECT_EQ(json(R"(["Proc0",1,2])"), result(site, "callExt", R"(["Proc0",1,2])")["params"]);
}

// Each value passes through the component's Echo and must come back equal. The values are text, a
// fraction, a negative integer, a boolean, texts starting with the marker, and a date object.
TEST_F(Site, ValuesThroughTheComponent) {
    AddInSite* site = makeSite();
    const std::string marker = "6B765706-BAA6-4262-9A0D-985DB1774C92";
    for (const std::string& value : {std::string("\"Пин\""), std::string("2.5"), std::string("-7"), std::string("true"),
                                     "\"" + marker + "QUJD\"", "\"" + marker + "\"",
                                     std::string(R"({"date":{"day":29,"hour":1,"minute":2,"month":2,"second":3,"year":2024}})")}) {
        const Json::Value reply = result(site, "callExt", R"(["Echo",)" + value + "]");
        EXPECT_EQ(json(value), reply["retVal"]) << value;
    }
    // The same marker with a space in what follows is refused before the call.
    const auto sent = call(site, "callExt", R"(["Echo",")" + marker + R"(QUJD QUJD"])");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("Invalid arguments", sent[0]["error_descr"].asString());
}

TEST_F(Site, PropertiesAndTheirErrors) {
    AddInSite* site = makeSite();
    EXPECT_EQ(42, result(site, "getPropertyValue", R"(["ReadOnly"])")["retVal"].asInt());
    // A property set by its Russian name is read back by its English one.
    EXPECT_EQ(3, result(site, "setPropertyValue", R"(["ЧтениеЗапись","stored"])")["type"].asInt());
    EXPECT_EQ("stored", result(site, "getPropertyValue", R"(["ReadWrite"])")["retVal"].asString());
    EXPECT_EQ(3, result(site, "setPropertyValue", R"(["ReadWrite",12])")["type"].asInt());
    EXPECT_EQ(12, result(site, "getPropertyValue", R"(["ReadWrite"])")["retVal"].asInt());
    struct Case {
        const char* method;
        const char* params;
        const char* error;
        // Example: the row with {"a":1} as params is the only one with 2. All the other rows fail
        // at the call stage with 1.
        int errorNum = 1;  // the call stage; the type when "params" is no array
    };
    const Case cases[] = {
        {"setPropertyValue", R"(["ReadOnly",1])", "Property error"},
        {"getPropertyValue", R"(["WriteOnly"])", "Property error"},
        {"getPropertyValue", R"(["NoSuch"])", "Property not found"},
        {"setPropertyValue", R"(["NoSuch",1])", "Property not found"},
        {"setPropertyValue", R"(["ReadWrite"])", "Invalid arguments"},
        {"setPropertyValue", R"(["ReadWrite",null])", "Invalid arguments"},
        {"setPropertyValue", R"(["ReadWrite",{}])", "Invalid arguments"},
        {"getPropertyValue", R"([5])", "Invalid arguments"},
        {"callExt", R"([])", "Invalid arguments"},
        {"callExt", R"([null])", "Invalid arguments"},
        {"callExt", R"([7])", "Invalid arguments"},
        {"callExt", R"({"a":1})", "Invalid arguments", 2},
        {"callExt", R"([""])", "Method not found"},
        {"callExt", R"(["Fail"])", "Failed calling method"},
    };
    for (const Case& c : cases) {
        const auto sent = call(site, c.method, c.params);
        ASSERT_EQ(1u, sent.size()) << c.method << c.params;
        EXPECT_EQ(11, sent[0]["type"].asInt());
        EXPECT_EQ(c.error, sent[0]["error_descr"].asString()) << c.method << c.params;
        EXPECT_EQ(c.errorNum, sent[0]["error_num"].asInt()) << c.method << c.params;
    }
}

// The Callbacks method makes the component use eight host functions. Each becomes a type 15 host
// call numbered on from the request's 100 (101 to 108) and sent before the type 3 reply. The
// reply's retVal and the buffer depth of 5 are what the component reports back.
TEST_F(Site, CallbacksBecomeHostCallsBeforeTheResult) {
    AddInSite* site = makeSite();
    handleMessage(R"({"type":2,"cls_id":0,"method":"callExt","params":["Callbacks"],"query_id":100})", [] { return nullptr; });
    const auto sent = messages();
    ASSERT_EQ(9u, sent.size());
    const char* const expected[] = {
        R"({"cls_id":0,"method":"addError","params":[1004,"source","описание",5],"query_id":101,"type":15})",
        R"({"cls_id":0,"method":"addError","params":[1006,"","",-1],"query_id":102,"type":15})",
        R"({"cls_id":0,"method":"externalEvent","params":["src","msg","data"],"query_id":103,"type":15})",
        R"({"cls_id":0,"method":"setStatusLine","params":["status"],"query_id":104,"type":15})",
        R"({"cls_id":0,"method":"resetStatusLine","params":[],"query_id":105,"type":15})",
        R"({"cls_id":0,"method":"registerProfileAs","params":["profile"],"query_id":106,"type":15})",
        R"({"cls_id":0,"method":"writeValue","params":["key",5],"query_id":107,"type":15})",
        R"({"cls_id":0,"method":"readValue","params":["key",null],"query_id":108,"type":15})",
    };
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(json(expected[i]), sent[i]) << i;
    EXPECT_EQ(3, sent[8]["type"].asInt());
    EXPECT_EQ("read 1 vt 1 error 0 depth 5", sent[8]["retVal"].asString());
    EXPECT_EQ(5, site->GetEventBufferDepth());
}

TEST_F(Site, MessageBoxesAndPlatformInformation) {
    AppVersionText = "8.3.24";
    UserAgentText = "Mozilla Chrome";
    std::vector<std::pair<WideString, bool>> boxes;
    bool yes = true;
    // Records each box's text and whether it was a yes/no question, and answers with the current
    // value of yes.
    setMessageBoxHandler([&](const WCHAR_T* text, bool yesNo) {
        boxes.emplace_back(WideString(text), yesNo);
        return yes;
    });
    AddInSite* site = ObjectRegistry::instance().create<AddInSite>();
    // The locale is set before initialize, and the component's report shows it as ru_RU.
    site->setLocale(L"ru_RU");
    site->initialize(L"TestClass", true, 2, componentPath());
    EXPECT_EQ("alert 1 confirm 1 vt 11 info 8.3.24|Mozilla Chrome|2 same 1 other 1 locale ru_RU",
              result(site, "callExt", R"(["Boxes"])")["retVal"].asString());
    const std::vector<std::pair<WideString, bool>> expected = {{L"hello", false}, {L"sure?", true}};
    EXPECT_EQ(expected, boxes);
    // The user's choice is the answer.
    for (const bool choice : {true, false}) {
        yes = choice;
        Json::Value answer;
        EXPECT_TRUE(site->Confirm(L"again?", answer));
        EXPECT_EQ(Json::Value(choice), answer);
    }
    // The handler captures this test's locals by reference, so it is cleared before they go out of
    // scope.
    setMessageBoxHandler({});
}

TEST_F(Site, MemberTablesUpToTheLimit) {
    struct Case {
        const wchar_t* mode;
        bool filled;
        int methods;
    };
    // Each mode makes the component report a different number of methods plus 10 properties. 1989
    // + 10 = 1999 members gives a filled table that keeps all but one of each. 1990 + 10 = 2000
    // gives AutoFill false and no members kept.
    for (const Case c : {Case{L"members-1999", true, 1989}, Case{L"members-2000", false, 1990}}) {
        ::SetEnvironmentVariableW(L"TESTCOMP_MODE", c.mode);
        AddInSite* site = makeSite();
        const Json::Value info = site->describe()["AddnInfo"];
        EXPECT_EQ(c.filled, info["AutoFill"].asBool());
        EXPECT_EQ(c.methods, info["nMethods"].asInt());
        EXPECT_EQ(10, info["nProps"].asInt());
        EXPECT_EQ(c.filled ? c.methods - 1 : 0, info["nMethodsActual"].asInt());
        EXPECT_EQ(c.filled ? 9 : 0, info["nPropsActual"].asInt());
        // Freed inside the loop so that each mode gets a fresh load and the heap count balances at
        // TearDown.
        ObjectRegistry::instance().erase(site->clsId());
    }
}

// Each row pairs a library build with a TESTCOMP_MODE step that misbehaves. "loaded" checks
// through the InitCalled property whether the component's init ran. "empty" means an empty
// description, version -1, and calls failing with "Unknown exception". Any other outcome is the
// text of the lib_exception thrown by initialize.
TEST_F(Site, LoadFailuresAtEachStep) {
    struct Case {
        const wchar_t* variant;
        const wchar_t* mode;
        const char* outcome;  // "loaded", "empty", or the error text
        bool initCalled;
    };
    const Case cases[] = {
        {L"", nullptr, "loaded", true},
        {L"_without_SetPlatformCapabilities", nullptr, "loaded", true},
        {L"", L"caps-minus1", "loaded", false},
        {L"_without_GetClassObject", nullptr, "empty", false},
        {L"", L"object-zero", "empty", false},
        {L"_not_there", nullptr, "empty", false},
        {L"relative", nullptr, "empty", false},  // a bare name is never resolved through the search path
        {L"", L"init-false", "Unknown exception", false},
        {L"", L"memmgr-false", "Unknown exception", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode ? std::string(c.mode, c.mode + wcslen(c.mode)) : "") << " "
                                        << std::string(c.variant, c.variant + wcslen(c.variant)));
        ::SetEnvironmentVariableW(L"TESTCOMP_MODE", c.mode);
        AddInSite* site = ObjectRegistry::instance().create<AddInSite>();
        try {
            const std::wstring path =
                std::wstring(c.variant) == L"relative" ? L"orvashost_test_component.dll" : componentPath(c.variant);
            site->initialize(L"TestClass", true, 2, path);
            const Json::Value info = site->describe()["AddnInfo"];
            if (std::string(c.outcome) == "loaded") {
                EXPECT_TRUE(info["AutoFill"].asBool());
                EXPECT_EQ(c.initCalled, result(site, "getPropertyValue", R"(["InitCalled"])")["retVal"].asBool());
            } else {
                EXPECT_EQ("empty", std::string(c.outcome));
                EXPECT_EQ(json(R"({"AutoFill":false,"methods":[],"nMethods":0,"nMethodsActual":0,"nProps":0,"nPropsActual":0,"properties":[]})"), info);
                EXPECT_EQ(-1, site->componentVersion());
                EXPECT_EQ("Unknown exception", call(site, "callExt", R"(["Proc0"])")[0]["error_descr"].asString());
            }
        } catch (const lib_exception& e) {
            // Only error rows should reach this point. If a "loaded" or "empty" row throws, this
            // comparison fails and shows the thrown text.
            EXPECT_EQ(c.outcome, std::string(e.what()));
        }
        ObjectRegistry::instance().erase(site->clsId());
    }
}

// done succeeds twice. After it, calls fail and the library is no longer loaded in the process. A
// build without DestroyObject stays loaded after its site is erased.
TEST_F(Site, DoneUnloadsAndALibraryWithoutDestroyObjectStays) {
    AddInSite* site = makeSite();
    EXPECT_EQ(3, result(site, "callExt", R"(["Proc0"])")["type"].asInt());
    EXPECT_EQ(3, result(site, "done", "[]")["type"].asInt());
    EXPECT_EQ(3, result(site, "done", "[]")["type"].asInt());
    EXPECT_EQ("Unknown exception", call(site, "callExt", R"(["Proc0"])")[0]["error_descr"].asString());
    EXPECT_EQ(nullptr, ::GetModuleHandleW(componentPath().c_str()));

    const std::wstring keeper = componentPath(L"_without_DestroyObject");
    AddInSite* other = makeSite(keeper);
    ObjectRegistry::instance().erase(other->clsId());
    EXPECT_NE(nullptr, ::GetModuleHandleW(keeper.c_str()));  // the object was left to it
}

// LiveObjects, exported by the component, counts its live objects. A count of 1 after the second
// Load shows the first object was destroyed. The adapter is ended with Release, not delete, and
// after that the library is unloaded.
TEST_F(Site, ASecondLoadReplacesTheFirstObject) {
    auto* adapter = new AdapterNative();
    adapter->Load(L"TestClass", componentPath());
    ASSERT_TRUE(adapter->IsLoaded());
    adapter->Load(L"TestClass", componentPath());
    ASSERT_TRUE(adapter->IsLoaded());
    using Count = std::int32_t (*)();
    const auto live = reinterpret_cast<Count>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(componentPath().c_str()), "LiveObjects")));
    ASSERT_NE(nullptr, live);
    EXPECT_EQ(1, live());  // the first object was destroyed, not dropped
    WideString name;
    adapter->GetName(name);
    EXPECT_EQ(WideString(L"TestClass"), name);
    adapter->Release();
    // Both objects destroyed, the library's loads all given back.
    EXPECT_EQ(nullptr, ::GetModuleHandleW(componentPath().c_str()));
}

}  // namespace

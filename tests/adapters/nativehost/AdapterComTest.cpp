// Orvashost's AdapterCOM over the test COM add-in, with a real site: page
// calls reach the add-in, and the add-in's host calls (through the host
// interfaces and the late-bound table) reach the page as HostCall messages.

#include "HostFixture.h"

#include <windows.h>

#include "adapters/nativehost/AdapterCom.h"
#include "adapters/nativehost/AddInSite.h"
#include "adapters/nativehost/MessageLoop.h"
#include "tests/adapters/common/ComApartment.h"
#include "tests/adapters/common/DispatchCall.h"
#include "tests/adapters/common/TestComAddIn.h"
#include "tests/adapters/common/TestRegistration.h"
#include "tests/adapters/common/VariantTestValues.h"

namespace {

// Fixture for the adapter tests. Both test classes are registered once per suite, and each test
// ends by asking the add-in DLL whether it can unload. The helpers build an initialized site, send
// page calls to it by class id, and pick host calls out of the sent messages.
class OrvashostAdapterCom : public HostFixture {
protected:
    // Both ProgIDs are registered against the same DLL beside the test program, so initialize and
    // Load can resolve either one by ProgID.
    static void SetUpTestSuite() {
        const std::wstring file = TestRegistration::besideProgram(TestComAddInFile);
        TestRegistration::addClass(TestComAddInProgId, CLSID_TestComAddIn, file);
        TestRegistration::addClass(TestComAddInPlainProgId, CLSID_TestComAddInPlain, file);
    }
    void TearDown() override {
        // The base teardown runs first, so whatever it releases is gone before DllCanUnloadNow is
        // asked.
        HostFixture::TearDown();
        // Every object of the add-in is gone with the sites.
        HMODULE addIn = GetModuleHandleW(TestComAddInFile);
        // If no test loaded the add-in DLL, GetModuleHandleW gives null and the check is skipped.
        if (addIn != nullptr) {
            auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
                reinterpret_cast<void*>(GetProcAddress(addIn, "DllCanUnloadNow")));
            EXPECT_EQ(canUnload(), S_OK);
        }
    }

    AddInSite* makeSite(const wchar_t* progId = TestComAddInProgId) {
        AddInSite* site = ObjectRegistry::instance().create<AddInSite>();
        // The messages sent while initializing are collected and dropped, so later calls see only
        // their own replies.
        site->initialize(progId, true, 1, L"");
        messages();
        return site;
    }
    std::vector<Json::Value> call(AddInSite* site, const std::string& method, const std::string& params) {
        // Page calls are addressed by the site's clsId, the same id the page would use.
        return callMethod(site->clsId(), method, params);
    }
    // The host calls among the messages, as "method params".
    static std::vector<std::string> hostCalls(const std::vector<Json::Value>& sent) {
        std::vector<std::string> out;
        for (const Json::Value& m : sent) {
            // Only messages of type 15 are kept. For example,
            // {"type":15,"method":"setStatusLine","params":["working"]} becomes setStatusLine
            // ["working"].
            if (m["type"].asInt() == 15) out.push_back(m["method"].asString() + " " + compactJson(m["params"]));
        }
        return out;
    }
};

TEST_F(OrvashostAdapterCom, ASiteLoadsTheAddInByProgId) {
    AddInSite* site = makeSite();
    EXPECT_EQ(site->componentVersion(), 1500);
    EXPECT_EQ(site->extensionName(), L"TestAddIn");
    const ComponentDescription& d = site->description();
    EXPECT_TRUE(d.autoFill);
    // The method counts differ, 7 against 6, and the test pins both values.
    EXPECT_EQ(d.nMethods, 7);
    EXPECT_EQ(d.nMethodsActual, 6);
    EXPECT_EQ(d.nProps, 6);

    // An unregistered ProgID throws invalid_args, and so does the value 3 in the third argument
    // with a valid ProgID.
    EXPECT_THROW(ObjectRegistry::instance().create<AddInSite>()->initialize(L"PellucoreTest.Nothing", true, 1, L""),
                 invalid_args);
    EXPECT_THROW(ObjectRegistry::instance().create<AddInSite>()->initialize(L"x", true, 3, L""), invalid_args);
}

TEST_F(OrvashostAdapterCom, PageCallsReachTheAddIn) {
    AddInSite* site = makeSite();
    // The first param names the add-in method. The reply's params carry the arguments as the
    // add-in left them: "x" comes back as "changed".
    auto reply = call(site, "callExt", R"(["Fill","x"])");
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0]["retVal"].asString(), "x|d1|2");
    EXPECT_EQ(compactJson(reply[0]["params"]), R"(["Fill","changed"])");

    reply = call(site, "callExt", R"(["Swap","a","b"])");
    EXPECT_EQ(compactJson(reply[0]["params"]), R"(["Swap","b","a"])");
    // Echo given 1,2,3 returns 1, and the arguments after the first come back as null.
    reply = call(site, "callExt", R"(["Echo",1,2,3])");
    EXPECT_EQ(reply[0]["retVal"].asInt(), 1);
    EXPECT_EQ(compactJson(reply[0]["params"]), R"(["Echo",1,null,null])");

    call(site, "setPropertyValue", R"(["Value",7])");
    // A value written under "Value" is read back under the other name, so both names reach one
    // property.
    reply = call(site, "getPropertyValue", R"(["Значение"])");
    EXPECT_EQ(reply[0]["retVal"].asInt(), 7);

    struct Case {
        std::string method, params, error;
    };
    const Case cases[] = {
        {"setPropertyValue", R"(["Locale",1])", "Property is not writable"},
        {"getPropertyValue", R"(["Hidden"])", "Property is not readable"},
        {"callExt", R"(["Nothing"])", "Method not found"},
        {"callExt", R"(["Fail"])", "Unknown exception"},
        // A parameter without a default cannot be left out.
        {"callExt", R"(["Echo"])", "Unknown exception"},
    };
    // Every failure is a single reply whose error_descr carries the add-in's or the site's
    // message.
    for (const Case& c : cases) {
        reply = call(site, c.method, c.params);
        ASSERT_EQ(reply.size(), 1u) << c.params;
        EXPECT_EQ(reply[0]["error_descr"].asString(), c.error) << c.params;
    }
}

TEST_F(OrvashostAdapterCom, TheAddInsHostCallsReachThePage) {
    // These globals are set before the site is made; the retVal's last part echoes them back as
    // "8.3.24,Mozilla/5.0 (test)".
    AppVersionText = "8.3.24";
    UserAgentText = "Mozilla/5.0 (test)";
    AddInSite* site = makeSite();
    auto reply = call(site, "callExt", R"(["Callbacks"])");
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(hostCalls(reply),
              (std::vector<std::string>{
                  R"(externalEvent ["src","msg","data"])", R"(setStatusLine ["working"])",
                  R"(resetStatusLine [])", R"(registerProfileAs ["profile"])",
                  R"(readValue ["setting",null])", R"(writeValue ["setting",42])",
                  R"(addError [1004,"addin","went wrong",5])"}));
    // Each query for a host interface, then each call, in order; the
    // message boxes have no window to show here.
    EXPECT_EQ(reply.back()["retVal"].asString(),
              "00000000 00000000 00000000=7 00000000 00000000 "
              "00000000 00000000 00000000 "
              "00000000 00000000 00000000 00000000 "
              "00000000 00000000 "
              "00000000 80004001 "
              "00000000 00000000 00000000 "
              "00000000 00000000=8.3.24,Mozilla/5.0 (test),-1");
}

// The adapter's late-bound table, driven as an add-in drives it.
TEST_F(OrvashostAdapterCom, LateBoundCalls) {
    // The site is created but not initialized. The adapter is made directly and given the site,
    // then loads the add-in itself.
    AddInSite* site = ObjectRegistry::instance().create<AddInSite>();
    ComRef<IAdapterCOM> adapter;
    ASSERT_EQ(AdapterCom::create(adapter), S_OK);
    // The cast relies on create producing an AdapterCom behind the interface.
    AdapterCom& context = *static_cast<AdapterCom*>(adapter.get());
    context.SetSite(site);
    context.Load(TestComAddInProgId, L"");
    messages();

    // One late-bound call: its DISPID and flags, its arguments, and the HRESULT expected. Also the
    // host calls it must cause and the result as shown() prints it.
    struct Case {
        DISPID id;
        WORD flags;
        std::vector<Variant> args;
        HRESULT hr;
        std::vector<std::string> calls;
        std::wstring result;
    };
    std::vector<Case> cases;
    // Id 10 sends its number as text: 5 becomes setStatusLine ["5"].
    cases.push_back({10, DISPATCH_METHOD, values(numberValue(5)), S_OK, {R"(setStatusLine ["5"])"}, L"(empty)"});
    cases.push_back({9, DISPATCH_METHOD, values(textValue(L"a"), textValue(L"b"), textValue(L"c")), S_OK,
                     {R"(externalEvent ["a","b","c"])"}, L"(empty)"});
    cases.push_back({5, DISPATCH_METHOD,
                     values(numberValue(2), textValue(L"s"), textValue(L"d"), numberValue(7)), S_OK,
                     {R"(addError [2,"s","d",7])"}, L"(empty)"});
    // Id 6 succeeds without any message to the page.
    cases.push_back({6, DISPATCH_METHOD, values(numberValue(3)), S_OK, {}, L"(empty)"});
    cases.push_back({2, DISPATCH_METHOD, values(textValue(L"p")), S_OK, {R"(registerProfileAs ["p"])"}, L"(empty)"});
    cases.push_back({3, DISPATCH_METHOD, values(textValue(L"n")), S_OK, {R"(readValue ["n",null])"}, L"(null)"});
    cases.push_back({4, DISPATCH_METHOD, values(textValue(L"n"), numberValue(42)), S_OK,
                     {R"(writeValue ["n",42])"}, L"(empty)"});
    // getPropVal and setPropVal read and write values of the page.
    cases.push_back({16, DISPATCH_METHOD, values(textValue(L"v")), S_OK, {R"(readValue ["v",null])"}, L"(null)"});
    cases.push_back({17, DISPATCH_METHOD, values(textValue(L"v"), numberValue(9)), S_OK,
                     {R"(writeValue ["v",9])"}, L"(empty)"});
    Variant seven = numberValue(7);
    // Id 15 takes a method name and an array of arguments, and its result is the 7 passed in.
    cases.push_back({15, DISPATCH_METHOD, values(textValue(L"Echo"), arrayValue({&seven})), S_OK, {}, L"7"});
    // The error cases: id 1 is not found under either flag, and ids 12 and 14 are not implemented.
    // Id 2 fails when used as a property get, and id 5 with text where a number belongs is a type
    // mismatch.
    cases.push_back({1, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND, {}, L"(empty)"});
    cases.push_back({1, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, {}, L"(empty)"});
    cases.push_back({12, DISPATCH_METHOD, {}, E_NOTIMPL, {}, L"(empty)"});
    cases.push_back({14, DISPATCH_METHOD, {}, E_NOTIMPL, {}, L"(empty)"});
    cases.push_back({2, DISPATCH_PROPERTYGET, values(textValue(L"p")), DISP_E_MEMBERNOTFOUND, {}, L"(empty)"});
    cases.push_back({5, DISPATCH_METHOD, values(textValue(L"x")), DISP_E_TYPEMISMATCH, {}, L"(empty)"});

    for (Case& c : cases) {
        Variant result;
        EXPECT_EQ(invoke(adapter.get(), c.id, c.flags, c.args, result.get()), c.hr) << c.id;
        // Messages are drained after each invoke, so each case sees only the host calls it caused.
        EXPECT_EQ(hostCalls(messages()), c.calls) << c.id;
        EXPECT_EQ(shown(result), c.result) << c.id;
    }

    // The depth goes into the caller's own long, which must be one.
    LONG depth = 0;
    Variant byRef;
    // A VT_I4 | VT_BYREF variant makes the adapter write through the pointer into depth.
    V_VT(byRef.get()) = VT_I4 | VT_BYREF;
    V_I4REF(byRef.get()) = &depth;
    EXPECT_EQ(invoke(adapter.get(), 7, DISPATCH_METHOD, values(std::move(byRef)), nullptr), S_OK);
    EXPECT_EQ(depth, 3);
    // argErr starts at 9, so reading 0 afterwards shows the adapter wrote the offending argument's
    // index.
    UINT argErr = 9;
    EXPECT_EQ(invoke(adapter.get(), 7, DISPATCH_METHOD, values(numberValue(0)), nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);

    // Without a site the host operations fail.
    context.SetSite(nullptr);
    EXPECT_EQ(invoke(adapter.get(), 5, DISPATCH_METHOD,
                     values(numberValue(1), textValue(L"s"), textValue(L"d"), numberValue(2)), nullptr),
              E_FAIL);
    // The adapter also answers IMsgBox, and Alert reports E_NOTIMPL.
    ComRef<IMsgBox> boxes;
    ASSERT_EQ(adapter.query(boxes), S_OK);
    EXPECT_EQ(boxes->Alert(nullptr), E_NOTIMPL);
    // The add-in is unloaded before the test ends, because TearDown expects its DLL to agree to
    // unload.
    context.Unload();
}

TEST_F(OrvashostAdapterCom, VersionLocaleAndUnloading) {
    ComRef<IAdapterCOM> adapter;
    ASSERT_EQ(AdapterCom::create(adapter), S_OK);
    AdapterCom& context = *static_cast<AdapterCom*>(adapter.get());
    context.Load(TestComAddInProgId, L"");
    EXPECT_EQ(context.GetInfo(), 1500);
    // A Version property that is text makes GetInfo report 0 instead of the earlier 1500.
    context.SetPropVal(L"Version", Json::Value("not a number"));
    EXPECT_EQ(context.GetInfo(), 0);  // a version that does not convert counts as 0
    // The locale is passed to the add-in and read back through its Locale property.
    context.SetLocale(L"ru_RU");
    Json::Value locale;
    context.GetPropVal(L"Locale", locale);
    EXPECT_EQ(locale.asString(), "ru_RU");

    // A failing Done is reported and leaves the add-in held.
    context.SetPropVal(L"FailDone", Json::Value(true));
    // With FailDone set, Unload throws lib_exception, yet IsLoaded already reports false.
    EXPECT_THROW(context.Unload(), lib_exception);
    EXPECT_FALSE(context.IsLoaded());
    // The site's release never lets it escape, and lets the add-in go.
    static_cast<IAdapterContext&>(context).Release();
    EXPECT_FALSE(context.IsLoaded());

    ComRef<IAdapterCOM> plain;
    ASSERT_EQ(AdapterCom::create(plain), S_OK);
    AdapterCom& withoutLocale = *static_cast<AdapterCom*>(plain.get());
    // The plain class is loaded to show that SetLocale tolerates an add-in without ILocale.
    withoutLocale.Load(TestComAddInPlainProgId, L"");
    withoutLocale.SetLocale(L"ru_RU");  // no ILocale: nothing happens
    withoutLocale.Unload();
}

TEST_F(OrvashostAdapterCom, ASiteWhoseAddInFailsDoneGoesQuietly) {
    AddInSite* site = makeSite();
    call(site, "setPropertyValue", R"(["FailDone",true])");
    // The site's done call surfaces the add-in's failure as an error reply rather than an
    // exception.
    auto reply = call(site, "done", "[]");
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0]["error_descr"].asString(), "Unknown exception");
    // Destroying the site releases it without an exception escaping.
    ObjectRegistry::instance().resetForTest();
}

}  // namespace

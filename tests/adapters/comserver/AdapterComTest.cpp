/*
 * Drives the COM adapter, which loads a COM add-in by ProgID, passes IContext member access on to
 * the add-in, and hands the add-in a host object. That object's late-bound calls and host
 * interfaces end up on a RecordingSite. The suite registers two test classes once. Each test then
 * gets a fresh adapter, and TearDown unloads it, releases everything and checks that the module
 * lock count is back where it started, so any leaked COM object fails the test. Tests that need
 * the site call load(), which sets the site before Load.
 */
#include "adapters/comserver/AdapterCom.h"

#include <gtest/gtest.h>

#include <thread>

#include "adapters/common/ComModuleLock.h"
#include "tests/adapters/common/ComApartment.h"
#include "tests/adapters/common/DispatchCall.h"
#include "tests/adapters/common/TestComAddIn.h"
#include "tests/adapters/common/TaskMemoryCounter.h"
#include "tests/adapters/common/TestRegistration.h"
#include "tests/adapters/common/VariantTestValues.h"
#include "tests/adapters/comserver/RecordingSite.h"

namespace {

using Texts = std::vector<std::wstring>;

// The AddRef/Release pair leaves the count as it was and returns the count the object reports
// after Release, which equals the count before the call.
ULONG refCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

struct AdapterComTest : ::testing::Test {
    // Runs once per suite. Both classes live in the same file beside the test program and differ
    // only in ProgId and CLSID.
    static void SetUpTestSuite() {
        const std::wstring file = TestRegistration::besideProgram(TestComAddInFile);
        TestRegistration::addClass(TestComAddInProgId, CLSID_TestComAddIn, file);
        TestRegistration::addClass(TestComAddInPlainProgId, CLSID_TestComAddInPlain, file);
    }

    void SetUp() override {
        // Taken before the adapter exists, so the adapter's own lock also has to be gone by
        // TearDown.
        locksBefore = comModuleLockCount();
        ASSERT_EQ(AdapterCom::create(adapter), S_OK);
        ASSERT_EQ(adapter.query(context), S_OK);
        site = RecordingSite::make();
    }

    // As a site does before it lets its adapter go: the add-in holds the
    // host object until its Done. Then every COM object the scenario made
    // here (adapter, host object, site, values) is gone.
    void TearDown() override {
        // Unload comes first so the add-in's Done can drop the host object while the adapter is
        // still alive. The references are dropped afterwards, and the lock count can only balance
        // once all four objects are released.
        if (adapter) adapter->Unload();
        context.reset();
        adapter.reset();
        site.reset();
        EXPECT_EQ(comModuleLockCount(), locksBefore) << "COM objects left alive";
    }

    long locksBefore = 0;

    // An ASSERT inside this helper only returns from the helper, so a failed SetSite or Load still
    // lets the calling test run on.
    void load(const wchar_t* progId = TestComAddInProgId) {
        ASSERT_EQ(adapter->SetSite(site->listener()), S_OK);
        ASSERT_EQ(adapter->Load(progId, nullptr), S_OK);
    }

    // The host object as the add-in received it in Init.
    ComRef<IDispatch> connection() {
        // Reads the add-in's Connection property, which must hold the dispatch object the add-in
        // was given in Init.
        Variant value;
        EXPECT_EQ(context->GetPropVal(L"Connection", value.get()), S_OK);
        EXPECT_EQ(value.type(), VT_DISPATCH);
        return ComRef<IDispatch>::share(V_DISPATCH(value.get()));
    }

    ComRef<IAdapterDefBase> adapter;
    ComRef<IContext> context;
    ComRef<RecordingSite> site;
};

TEST_F(AdapterComTest, AnswersItsInterfacesAndNoOthers) {
    // Every interface in this list must be answered with S_OK.
    const IID answered[] = {IID_IUnknown,      IID_IDispatch,       IID_IAdapterCOM,
                            IID_IAsyncEvent,   IID_IStatusLine,     IID_IPropertyProfile,
                            IID_IContext,      IID_IAdapterDefBase, IID_IErrorLog,
                            IID_IExtWndsSupport, IID_IMsgBox,       IID_IPlatformInfo};
    for (const IID& iid : answered) {
        ComRef<IUnknown> got;
        EXPECT_EQ(adapter.query(iid, got), S_OK);
    }
    // These interfaces belong to other adapters or to the add-in side, and must be refused with
    // E_NOINTERFACE.
    const IID refused[] = {IID_IPropertyBag, IID_IAdapterNative, IID_IInnerListener,
                           IID_IInitDone, IID_ILanguageExtender};
    for (const IID& iid : refused) {
        ComRef<IUnknown> got;
        EXPECT_EQ(adapter.query(iid, got), E_NOINTERFACE);
    }
}

TEST_F(AdapterComTest, LoadsTheAddInByProgIdAndHandsItTheHostObject) {
    // A null site is refused before anything is loaded.
    EXPECT_EQ(adapter->SetSite(nullptr), E_FAIL);
    load();
    BOOL loaded = 0;
    EXPECT_EQ(adapter->IsLoaded(&loaded), S_OK);
    EXPECT_EQ(loaded, 1);
    // A non-null dummy pointer catches a GetName that leaves its out parameter unwritten.
    BSTR name = reinterpret_cast<BSTR>(0x1);  // out texts are cleared on entry
    EXPECT_EQ(adapter->GetName(&name), S_OK);
    EXPECT_STREQ(name, L"TestAddIn");
    SysFreeString(name);
    ComRef<IDispatch> host = connection();
    ComRef<IAdapterCOM> own;
    ASSERT_EQ(adapter.query(own), S_OK);
    // The host object is the adapter itself seen through IDispatch, so the pointer comparison
    // checks identity, not equality of values.
    EXPECT_EQ(host.get(), static_cast<IDispatch*>(own.get()));
}

TEST_F(AdapterComTest, LoadFailuresAnswerTheirHResult) {
    ASSERT_EQ(adapter->SetSite(site->listener()), S_OK);
    // The HRESULT for an unknown ProgID is passed through unchanged. Afterwards the adapter is not
    // loaded, and member access answers E_FAIL.
    EXPECT_EQ(adapter->Load(L"PellucoreTest.NoSuchAddIn", nullptr), CO_E_CLASSSTRING);
    BOOL loaded = 1;
    adapter->IsLoaded(&loaded);
    EXPECT_EQ(loaded, 0);
    Variant params = arrayValue({}), result;
    EXPECT_EQ(context->CallMethod(L"Echo", params.get(), result.get()), E_FAIL);
    EXPECT_EQ(context->GetPropVal(L"Value", result.get()), E_FAIL);
}

// The Version property set on the add-in is what GetInfo reports. Text "1500" parses to 1500, the
// number 2000 passes as is, and both non-numeric text and an empty value give 0.
TEST_F(AdapterComTest, VersionComesFromElementZeroAndUnconvertibleCountsAsZero) {
    load();
    struct Case {
        Variant value;
        LONG version;
    };
    Case cases[] = {{textValue(L"1500"), 1500}, {numberValue(2000), 2000},
                    {textValue(L"not a number"), 0}, {Variant(), 0}};
    for (Case& c : cases) {
        ASSERT_EQ(context->SetPropVal(L"Version", c.value.get()), S_OK);
        // The -1 preset shows that GetInfo always writes, including when the version is 0.
        LONG version = -1;
        EXPECT_EQ(adapter->GetInfo(&version), S_OK);
        EXPECT_EQ(version, c.version) << shown(c.value);
    }
}

// The plain class is loaded by a second adapter. There SetLocale answers E_FAIL, the case the test
// name describes as being without ILocale.
TEST_F(AdapterComTest, LocaleReachesILocaleAndWithoutItFails) {
    load();
    EXPECT_EQ(adapter->SetLocale(L"ru_RU"), S_OK);
    Variant locale;
    EXPECT_EQ(context->GetPropVal(L"Locale", locale.get()), S_OK);
    EXPECT_EQ(shown(locale), L"ru_RU");

    ComRef<IAdapterDefBase> plain;
    ASSERT_EQ(AdapterCom::create(plain), S_OK);
    plain->SetSite(site->listener());
    ASSERT_EQ(plain->Load(TestComAddInPlainProgId, nullptr), S_OK);
    EXPECT_EQ(plain->SetLocale(L"ru_RU"), E_FAIL);
    // This second adapter is not covered by TearDown, so it is unloaded here to keep the lock
    // count balanced.
    plain->Unload();
}

TEST_F(AdapterComTest, MemberAccessGoesToTheAddIn) {
    load();
    LONG count = 0;
    EXPECT_EQ(context->GetNProps(&count), S_OK);
    // These counts are what the test add-in declares: six properties and seven methods.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(context->GetNMethods(&count), S_OK);
    EXPECT_EQ(count, 7);
    BSTR name = nullptr;
    // Alias 1 gives the property's second name, in Cyrillic.
    EXPECT_EQ(context->GetPropName(1, 1, &name), S_OK);
    EXPECT_STREQ(name, L"Версия");
    SysFreeString(name);
    EXPECT_EQ(context->GetMethodName(2, 0, &name), S_OK);
    EXPECT_STREQ(name, L"Fill");
    SysFreeString(name);
    LONG number = 0;
    // Lookup ignores case, so "value" finds property 0. An unknown method name still answers S_OK,
    // with -1 as its number.
    EXPECT_EQ(context->FindProp(L"value", &number), S_OK);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(context->FindMethod(L"Nothing", &number), S_OK);
    EXPECT_EQ(number, -1);
    BOOL flag = 0;
    EXPECT_EQ(context->IsPropWritable(2, &flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(context->HasParamDefValue(2, 1, &flag), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(context->HasParamDefValue(2, 0, &flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(context->HasRetVal(1, &flag), S_OK);
    EXPECT_EQ(flag, 0);
    // Both reserved slots answer E_NOTIMPL and do nothing.
    EXPECT_EQ(context->Reserved1(), E_NOTIMPL);
    EXPECT_EQ(adapter->Reserved2(), E_NOTIMPL);
}

TEST_F(AdapterComTest, PropertyReadsAndWrites) {
    load();
    Variant seven = numberValue(7);
    EXPECT_EQ(context->SetPropVal(L"Value", seven.get()), S_OK);
    // Preset to text so the check proves the read replaced it. The read goes through the
    // property's Cyrillic alias.
    Variant value = textValue(L"stale");
    EXPECT_EQ(context->GetPropVal(L"Значение", value.get()), S_OK);
    EXPECT_EQ(shown(value), L"7");

    struct Case {
        const wchar_t* name;
        HRESULT read;
        HRESULT write;
    };
    // Locale can be read but not written, Hidden fails both ways with E_FAIL, and an unknown name
    // gives DISP_E_MEMBERNOTFOUND both ways.
    const Case cases[] = {{L"Locale", S_OK, E_FAIL},
                          {L"Hidden", E_FAIL, E_FAIL},
                          {L"NoSuchProperty", DISP_E_MEMBERNOTFOUND, DISP_E_MEMBERNOTFOUND}};
    for (const Case& c : cases) {
        Variant out = textValue(L"stale");
        EXPECT_EQ(context->GetPropVal(c.name, out.get()), c.read) << c.name;
        if (FAILED(c.read)) {
            // A failed read must clear the caller's value instead of leaving "stale" in it.
            EXPECT_EQ(out.type(), VT_EMPTY) << c.name;
        }
        EXPECT_EQ(context->SetPropVal(c.name, seven.get()), c.write) << c.name;
    }
}

TEST_F(AdapterComTest, MethodCallsWithByReferenceParameters) {
    load();
    struct Case {
        const wchar_t* method;
        std::vector<Variant> args;
        HRESULT hr;
        std::wstring result;
        std::wstring paramsAfter;
    };
    std::vector<Case> cases;
    // Each case gives the method, the arguments, the expected HRESULT, the result as shown(), and
    // the parameter array as shown() after the call.
    cases.push_back({L"Echo", {}, S_OK, L"(empty)", L"[]"});
    {
        std::vector<Variant> a;
        a.push_back(numberValue(5));
        cases.push_back({L"Echo", std::move(a), S_OK, L"5", L"[5]"});
    }
    {
        std::vector<Variant> a;
        a.push_back(textValue(L"a"));
        a.push_back(textValue(L"b"));
        cases.push_back({L"Swap", std::move(a), S_OK, L"(empty)", L"[b, a]"});
    }
    {
        // Missing parameters get the add-in's defaults; only the one passed
        // comes back.
        std::vector<Variant> a;
        a.push_back(textValue(L"x"));
        // The result "x|d1|2" joins the passed value with the add-in's defaults, "d1" and 2, for
        // the two missing parameters.
        cases.push_back({L"Fill", std::move(a), S_OK, L"x|d1|2", L"[changed]"});
    }
    {
        // Extra arguments do not reach a method with fewer parameters and
        // come back empty.
        std::vector<Variant> a;
        a.push_back(textValue(L"x"));
        a.push_back(textValue(L"y"));
        a.push_back(textValue(L"z"));
        // Echo takes one parameter, so "x" is echoed and positions 1 and 2 come back emptied.
        cases.push_back({L"Echo", std::move(a), S_OK, L"x", L"[x, (empty), (empty)]"});
    }
    {
        std::vector<Variant> a;
        a.push_back(textValue(L"x"));
        // A failing method answers E_FAIL and leaves its argument as it was.
        cases.push_back({L"Fail", std::move(a), E_FAIL, L"(empty)", L"[x]"});
    }
    cases.push_back({L"NoSuchMethod", {}, DISP_E_MEMBERNOTFOUND, L"(empty)", L"[]"});

    for (Case& c : cases) {
        Variant params;
        {
            // A zero-based one-dimensional SAFEARRAY of VARIANTs. Once attached, params owns it,
            // and the later shown(params) reads the changes the adapter wrote back.
            SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(c.args.size()));
            for (LONG i = 0; i < static_cast<LONG>(c.args.size()); ++i) {
                SafeArrayPutElement(array, &i, c.args[static_cast<std::size_t>(i)].get());
            }
            V_VT(params.get()) = VT_ARRAY | VT_VARIANT;
            V_ARRAY(params.get()) = array;
        }
        // Half of the calls pass the array by reference, as a late-bound
        // caller does.
        Variant byRef;
        V_VT(byRef.get()) = VT_VARIANT | VT_BYREF;
        V_VARIANTREF(byRef.get()) = params.get();
        Variant result;
        EXPECT_EQ(context->CallMethod(c.method, byRef.get(), result.get()), c.hr) << c.method;
        EXPECT_EQ(shown(result), c.result) << c.method;
        EXPECT_EQ(shown(params), c.paramsAfter) << c.method;
    }
}

TEST_F(AdapterComTest, CallParamsOfAnotherShapeAreRefused) {
    load();
    // Only a one-dimensional VARIANT array is accepted. A plain number, a two-dimensional array
    // and a null by-reference pointer are each refused with DISP_E_TYPEMISMATCH.
    Variant number = numberValue(1);
    Variant result;
    EXPECT_EQ(context->CallMethod(L"Echo", number.get(), result.get()), DISP_E_TYPEMISMATCH);

    Variant matrix;
    // Two dimensions of two elements each, both starting at index 0.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    V_VT(matrix.get()) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(matrix.get()) = SafeArrayCreate(VT_VARIANT, 2, bounds);
    EXPECT_EQ(context->CallMethod(L"Echo", matrix.get(), result.get()), DISP_E_TYPEMISMATCH);

    Variant nullRef;
    V_VT(nullRef.get()) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(nullRef.get()) = nullptr;
    EXPECT_EQ(context->CallMethod(L"Echo", nullRef.get(), result.get()), DISP_E_TYPEMISMATCH);

    // Without params or result the call still runs.
    EXPECT_EQ(context->CallMethod(L"Echo", nullptr, nullptr), S_OK);
    Variant empty;
    // An empty params value counts as no arguments and is not turned into an array.
    EXPECT_EQ(context->CallMethod(L"Swap", empty.get(), nullptr), S_OK);
    EXPECT_EQ(empty.type(), VT_EMPTY);
}

TEST_F(AdapterComTest, LateBoundNamesAreFoundWithoutRegardToCase) {
    load();
    ComRef<IDispatch> host = connection();
    // Name lookup ignores case, so the lower-case "setstatusline" still maps to DISPID 10.
    LPOLESTR one[] = {const_cast<LPOLESTR>(L"setstatusline")};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(host->GetIDsOfNames(IID_NULL, one, 1, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 10);
    LPOLESTR two[] = {const_cast<LPOLESTR>(L"Call"), const_cast<LPOLESTR>(L"Bogus")};
    // One unknown name fails the whole lookup, but the known name still gets its DISPID and the
    // unknown one gets DISPID_UNKNOWN.
    EXPECT_EQ(host->GetIDsOfNames(IID_NULL, two, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 15);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    // Zero names with a null array is a successful lookup of nothing.
    EXPECT_EQ(host->GetIDsOfNames(IID_NULL, nullptr, 0, 0, ids), S_OK);
    // Preset to 9 so the check proves the count is written as 0: the host object offers no type
    // information.
    UINT count = 9;
    EXPECT_EQ(host->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(host->GetTypeInfo(0, 0, &info), E_FAIL);
}

// One late-bound call: the arguments in declaration order (Invoke gets them
// reversed), what reaches the site, the answer and the result.
struct InvokeCase {
    // The arguments are listed in declaration order. siteCalls holds the texts the site records,
    // and result is shown() of the returned value, "(empty)" when nothing is returned.
    DISPID id;
    WORD flags;
    std::vector<Variant> args;
    HRESULT hr;
    Texts siteCalls;
    std::wstring result = L"(empty)";
};

TEST_F(AdapterComTest, LateBoundCallsReachTheSite) {
    load();
    // The depth and read answer are what the site gives back to DISPIDs 7 and 3.
    site->depth = 4;
    site->readAnswer = textValue(L"from page");
    ComRef<IDispatch> host = connection();
    Variant valueSeven = numberValue(7);
    // Value is set to 7 here so that the by-name reads through DISPID 16 have a known value.
    ASSERT_EQ(context->SetPropVal(L"Value", valueSeven.get()), S_OK);

    std::vector<InvokeCase> cases;
    // The DISPIDs map as follows: 10 SetStatusLine, 9 ExternalEvent, 5 AddError, 6
    // SetEventBufferDepth, 8 CleanEventBuffer, 11 ResetStatusLine, 2 RegisterProfileAs, 3 Read, 4
    // Write, 15 calls an add-in method by name, 16 reads an add-in property by name, 17 writes
    // one.
    cases.push_back({10, DISPATCH_METHOD, values(numberValue(5)), S_OK, {L"SetStatusLine 5"}});
    cases.push_back({9, DISPATCH_METHOD, values(textValue(L"a"), textValue(L"b"), textValue(L"c")),
                     S_OK, {L"ExternalEvent a|b|c"}});
    // The missing trailing arguments reach the site as null texts, which are recorded as "(null)".
    cases.push_back({9, DISPATCH_METHOD, values(textValue(L"a")), S_OK,
                     {L"ExternalEvent a|(null)|(null)"}});
    cases.push_back({5, DISPATCH_METHOD,
                     values(numberValue(2), textValue(L"s"), textValue(L"d"), numberValue(7)), S_OK,
                     {L"AddError 2|s|d|7"}});
    // The text "3" is converted to a number before it reaches the site.
    cases.push_back({6, DISPATCH_METHOD, values(textValue(L"3")), S_OK, {L"SetEventBufferDepth 3"}});
    cases.push_back({8, DISPATCH_METHOD, {}, S_OK, {L"CleanEventBuffer"}});
    cases.push_back({11, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, S_OK, {L"ResetStatusLine"}});
    cases.push_back({2, DISPATCH_METHOD, values(textValue(L"p")), S_OK, {L"RegisterProfileAs p"}});
    cases.push_back({3, DISPATCH_METHOD, values(textValue(L"n")), S_OK, {L"Read n"}, L"from page"});
    cases.push_back({4, DISPATCH_METHOD, values(textValue(L"n"), numberValue(42)), S_OK,
                     {L"Write n=42"}});
    // DISPIDs 12 to 14 answer E_NOTIMPL and reach nothing.
    cases.push_back({12, DISPATCH_METHOD, {}, E_NOTIMPL, {}});
    cases.push_back({13, DISPATCH_METHOD, {}, E_NOTIMPL, {}});
    cases.push_back({14, DISPATCH_METHOD, {}, E_NOTIMPL, {}});
    cases.push_back({16, DISPATCH_METHOD, values(textValue(L"Value")), S_OK, {}, L"7"});
    // The write through 17 reaches the add-in, which the next read through 16 confirms by showing
    // "eight" instead of 7.
    cases.push_back({17, DISPATCH_METHOD, values(textValue(L"Value"), textValue(L"eight")), S_OK, {}});
    cases.push_back({16, DISPATCH_METHOD, values(textValue(L"Value")), S_OK, {}, L"eight"});
    // Reading Hidden fails with E_FAIL through the host object as well as through IContext.
    cases.push_back({16, DISPATCH_METHOD, values(textValue(L"Hidden")), E_FAIL, {}});
    cases.push_back({15, DISPATCH_METHOD, values(textValue(L"Echo"), arrayValue({&valueSeven})),
                     S_OK, {}, L"7"});
    cases.push_back({15, DISPATCH_METHOD, values(textValue(L"Missing")), DISP_E_MEMBERNOTFOUND, {}});
    cases.push_back({2, DISPATCH_PROPERTYGET, values(textValue(L"p")), DISP_E_MEMBERNOTFOUND, {}});
    // DISPID 1 is not handled by these rows, and 99 is beyond all of them.
    cases.push_back({1, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, {}});
    cases.push_back({99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, {}});
    // A code that is no number does not convert.
    cases.push_back({5, DISPATCH_METHOD, values(textValue(L"x")), DISP_E_TYPEMISMATCH, {}});

    for (InvokeCase& c : cases) {
        // Clears the site's record so each case compares only its own calls.
        site->forget();
        Variant result;
        // Preset to 99 so a type mismatch proves the adapter names argument 0 as the offender.
        UINT argErr = 99;
        EXPECT_EQ(invoke(host.get(), c.id, c.flags, c.args, result.get(), &argErr), c.hr)
            << "DISPID " << c.id;
        EXPECT_EQ(site->texts(), c.siteCalls) << "DISPID " << c.id;
        EXPECT_EQ(shown(result), c.result) << "DISPID " << c.id;
        if (c.hr == DISP_E_TYPEMISMATCH) {
            EXPECT_EQ(argErr, 0u);
        }
    }
}

TEST_F(AdapterComTest, LateBoundByReferenceAndMissingResults) {
    load();
    site->depth = 4;
    ComRef<IDispatch> host = connection();

    // The depth goes into the caller's own long.
    LONG depth = 0;
    Variant byRef;
    // A by-reference long pointing at the local depth. DISPID 7 writes the site's depth, 4,
    // straight into it.
    V_VT(byRef.get()) = VT_I4 | VT_BYREF;
    V_I4REF(byRef.get()) = &depth;
    std::vector<Variant> args;
    args.push_back(std::move(byRef));
    EXPECT_EQ(invoke(host.get(), 7, DISPATCH_METHOD, args, nullptr), S_OK);
    EXPECT_EQ(depth, 4);

    // A value that is not a by-reference long is refused before anything
    // is written through it.
    site->forget();
    // A by-value number is refused with DISP_E_TYPEMISMATCH. Because the site records nothing, the
    // site is never asked for the depth.
    std::vector<Variant> byValue = values(numberValue(0));
    UINT argErr = 99;
    EXPECT_EQ(invoke(host.get(), 7, DISPATCH_METHOD, byValue, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    EXPECT_TRUE(site->texts().empty());

    // Rows that answer a value tolerate a caller that asks for none.
    std::vector<Variant> read = values(textValue(L"n"));
    // A null result pointer is accepted by rows that would otherwise return a value.
    EXPECT_EQ(invoke(host.get(), 3, DISPATCH_METHOD, read, nullptr), S_OK);
    std::vector<Variant> get = values(textValue(L"Value"));
    EXPECT_EQ(invoke(host.get(), 16, DISPATCH_METHOD, get, nullptr), S_OK);

    // "call" writes back through a by-reference array.
    Variant a = textValue(L"a"), b = textValue(L"b");
    Variant array = arrayValue({&a, &b});
    Variant arrayRef;
    V_VT(arrayRef.get()) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(arrayRef.get()) = array.get();
    std::vector<Variant> call;
    call.push_back(textValue(L"Swap"));
    call.push_back(std::move(arrayRef));
    // Swap reaches the add-in through call, and the swapped elements are written back into the
    // caller's array through the reference.
    EXPECT_EQ(invoke(host.get(), 15, DISPATCH_METHOD, call, nullptr), S_OK);
    EXPECT_EQ(shown(array), L"[b, a]");

    std::vector<Variant> none;
    // With the helper's last flag set, the call is refused with DISP_E_NONAMEDARGS even though it
    // has no positional arguments.
    EXPECT_EQ(invoke(host.get(), 10, DISPATCH_METHOD, none, nullptr, nullptr, true),
              DISP_E_NONAMEDARGS);
}

TEST_F(AdapterComTest, AppDispatchHasNoApplicationObjectBehindIt) {
    load();
    ComRef<IDispatch> host = connection();
    std::vector<Variant> none;
    Variant result;
    // The property get fails, and the result is left empty instead of holding a partial value.
    HRESULT hr = invoke(host.get(), 1, DISPATCH_PROPERTYGET, none, result.get());
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(result.type(), VT_EMPTY);
}

TEST_F(AdapterComTest, TheAddInsCallsThroughTheHostInterfacesReachTheSite) {
    load();
    site->depth = 1;
    // Callbacks reports one HRESULT in hex for each host-interface query and call. 80004001 is
    // E_NOTIMPL. "=7" is the depth read back after the add-in set it to 7, and the last entry
    // joins version, user agent and -1.
    site->queryAnswer = numberValue(1);
    site->userAgent = textValue(L"Mozilla/5.0 (test)");
    site->version = textValue(L"8.3.24");
    Variant result;
    Variant none;
    ASSERT_EQ(context->CallMethod(L"Callbacks", none.get(), result.get()), S_OK);
    // Each query for a host interface, then each call, in order.
    EXPECT_EQ(shown(result),
              L"00000000 00000000 00000000=7 00000000 00000000 "
              L"00000000 00000000 00000000 "
              L"00000000 00000000 00000000 00000000 "
              L"00000000 00000000 "
              L"00000000 80004001 "
              L"00000000 00000000 00000000 "
              L"00000000 00000000=8.3.24,Mozilla/5.0 (test),-1");
    // The site records the calls in the order the add-in made them. Of the listed names, only the
    // box and platform calls begin in lower case.
    EXPECT_EQ(site->texts(), (Texts{L"SetEventBufferDepth 7", L"GetEventBufferDepth",
                                    L"ExternalEvent src|msg|data", L"CleanEventBuffer",
                                    L"SetStatusLine working", L"ResetStatusLine",
                                    L"RegisterProfileAs profile", L"Read setting",
                                    L"Write setting=42", L"AddError 1004|addin|went wrong|5",
                                    L"queryBox sure?", L"messageBox done", L"getVersion",
                                    L"getUserAgent"}));
}

TEST_F(AdapterComTest, HostOperationsWithoutASiteFail) {
    // Load works without a site. The interface queries still succeed, but every call needing the
    // site answers E_FAIL (80004005), and the depth reads 0.
    ASSERT_EQ(adapter->Load(TestComAddInProgId, nullptr), S_OK);
    Variant result, none;
    ASSERT_EQ(context->CallMethod(L"Callbacks", none.get(), result.get()), S_OK);
    EXPECT_EQ(shown(result),
              L"00000000 80004005 80004005=0 80004005 80004005 "
              L"00000000 80004005 80004005 "
              L"00000000 80004005 80004005 80004005 "
              L"00000000 80004005 "
              L"00000000 80004001 "
              L"00000000 80004005 80004005 "
              L"00000000 80004005");
    ComRef<IDispatch> host = connection();
    std::vector<Variant> args = values(numberValue(1), textValue(L"s"), textValue(L"d"),
                                       numberValue(2));
    // Without a site, AddError through late binding answers E_FAIL as well.
    EXPECT_EQ(invoke(host.get(), 5, DISPATCH_METHOD, args, nullptr), E_FAIL);
    adapter->Unload();
}

// An error log that keeps what it was given.
class RecordingErrorLog : public ComObject<RecordingErrorLog, IErrorLog> {
public:
    // Answers IErrorLog only, besides what comFindInterface adds for itself.
    void* findInterface(REFIID iid) { return comFindInterface(iid, {comEntry<IErrorLog>(this)}); }
    // Joins name, source, description (or "(null)") and scode with "|" into one text for
    // comparison. The source is read without a null check.
    HRESULT STDMETHODCALLTYPE AddError(LPCOLESTR name, EXCEPINFO* info) override {
        logged = std::wstring(name) + L"|" + info->bstrSource + L"|" +
                 (info->bstrDescription ? info->bstrDescription : L"(null)") + L"|" +
                 std::to_wstring(info->scode);
        return S_OK;
    }
    std::wstring logged;
};

TEST_F(AdapterComTest, AFailedProfileReadGoesToTheErrorLog) {
    load();
    // A failing site answer turns the profile read into E_FAIL. The code and description set here
    // are what the adapter passes on to the error log.
    site->answer = E_FAIL;
    site->readErrorCode = 13;
    site->readErrorDescription = L"no such value";
    ComRef<IErrorLog> log;
    ASSERT_EQ(RecordingErrorLog::create(log), S_OK);
    ComRef<IPropertyProfile> profile;
    ASSERT_EQ(adapter.query(profile), S_OK);
    Variant value = textValue(L"stale");
    EXPECT_EQ(profile->Read(L"setting", value.get(), log.get()), E_FAIL);
    // In order: the property name, the source the adapter fills in, the site's description and the
    // error code.
    EXPECT_EQ(static_cast<RecordingErrorLog*>(log.get())->logged, L"setting|1C|no such value|13");
}

// Both calls return the same record, with its texts fetched from the site anew each time. An empty
// user agent becomes a null pointer, and Application is -1.
TEST_F(AdapterComTest, PlatformInfoIsOneRecordWithTextsFetchedAnew) {
    load();
    ComRef<IPlatformInfo> platform;
    ASSERT_EQ(adapter.query(platform), S_OK);
    site->version = textValue(L"1");
    site->userAgent = textValue(L"first");
    AddInAppInfo* first = nullptr;
    ASSERT_EQ(platform->GetPlatformInfo(&first), S_OK);
    EXPECT_STREQ(first->AppVersion, L"1");
    site->version = textValue(L"2");
    site->userAgent = Variant();
    AddInAppInfo* second = nullptr;
    ASSERT_EQ(platform->GetPlatformInfo(&second), S_OK);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second->AppVersion, L"2");
    EXPECT_EQ(second->UserAgentInformation, nullptr);
    EXPECT_EQ(second->Application, -1);
}

TEST_F(AdapterComTest, UnloadCallsDoneAndReleasesEverything) {
    load();
    Variant failDone;
    // Setting FailDone makes the add-in's Done fail, yet Unload still answers S_OK and the adapter
    // is no longer loaded.
    V_VT(failDone.get()) = VT_BOOL;
    V_BOOL(failDone.get()) = VARIANT_TRUE;
    ASSERT_EQ(context->SetPropVal(L"FailDone", failDone.get()), S_OK);
    EXPECT_EQ(adapter->Unload(), S_OK);  // a failing Done changes nothing here
    BOOL loaded = 1;
    adapter->IsLoaded(&loaded);
    EXPECT_EQ(loaded, 0);
    // A second Unload on an adapter that is not loaded still answers S_OK.
    EXPECT_EQ(adapter->Unload(), S_OK);

    // The add-in's objects are all gone: its module may unload.
    HMODULE addIn = GetModuleHandleW(TestComAddInFile);
    if (addIn != nullptr) {
        auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(GetProcAddress(addIn, "DllCanUnloadNow")));
        ASSERT_NE(canUnload, nullptr);
        EXPECT_EQ(canUnload(), S_OK);
    }
    // Only the test's own references remain.
    const long before = comModuleLockCount();
    context.reset();
    EXPECT_EQ(refCount(adapter.get()), 1u);
    adapter.reset();
    EXPECT_EQ(comModuleLockCount(), before - 1);
}

TEST_F(AdapterComTest, LoadLeavesTheThreadsComAsItFoundIt) {
    // A thread that has not entered COM: Load enters it for the add-in,
    // Unload leaves it again, so the thread can enter afresh afterwards.
    HRESULT loaded = E_FAIL, again = E_FAIL;
    // A thread that never entered COM. Load must initialize COM for it and Unload must undo that,
    // so a later CoInitialize answers S_OK and not S_FALSE.
    std::thread thread([&] {
        ComRef<IAdapterDefBase> own;
        AdapterCom::create(own);
        loaded = own->Load(TestComAddInProgId, nullptr);
        own->Unload();
        own.reset();
        again = CoInitialize(nullptr);
        if (SUCCEEDED(again)) CoUninitialize();
    });
    thread.join();
    EXPECT_EQ(loaded, S_OK);
    EXPECT_EQ(again, S_OK);  // S_FALSE would mean Load's entry was never left
}

TEST_F(AdapterComTest, NoStringIsLeftBehind) {
    // This first load and unload happen before counting begins, so one-time allocations by the
    // module and by COM are not counted as leaks.
    load();  // the add-in's module and COM's own state are in place first
    adapter->Unload();
    CountedTaskMemory memory;
    ASSERT_TRUE(memory.registered());
    // The baseline of live blocks. The block below must leave exactly this many.
    const long before = memory.live();
    {
        load();
        site->queryAnswer = textValue(L"yes");
        site->userAgent = textValue(L"agent");
        site->version = textValue(L"8.3");
        site->readAnswer = textValue(L"value");
        Variant none, result;
        ASSERT_EQ(context->CallMethod(L"Callbacks", none.get(), result.get()), S_OK);
        // The second call reuses result through put(), so the strings from the first call's value
        // must not stay allocated.
        ASSERT_EQ(context->CallMethod(L"Callbacks", none.get(), result.put()), S_OK);
        Variant x = textValue(L"x");
        Variant params = arrayValue({&x});
        ASSERT_EQ(context->CallMethod(L"Fill", params.get(), result.put()), S_OK);
        ComRef<IDispatch> host = connection();
        std::vector<Variant> args = values(textValue(L"a"), textValue(L"b"), textValue(L"c"));
        ASSERT_EQ(invoke(host.get(), 9, DISPATCH_METHOD, args, nullptr), S_OK);
        std::vector<Variant> read = values(textValue(L"n"));
        ASSERT_EQ(invoke(host.get(), 3, DISPATCH_METHOD, read, nullptr), S_OK);
        // A failing profile read with an error log covers the strings made on the error path.
        site->answer = E_FAIL;
        site->readErrorDescription = L"missing";
        ComRef<IErrorLog> log;
        RecordingErrorLog::create(log);
        ComRef<IPropertyProfile> profile;
        adapter.query(profile);
        profile->Read(L"setting", result.put(), log.get());
        site->answer = S_OK;
        BSTR name = nullptr;
        adapter->GetName(&name);
        SysFreeString(name);
        adapter->Unload();
        // The site's stored answers hold strings of their own, so they are cleared before the
        // count.
        site->readAnswer.clear();
        site->queryAnswer.clear();
        site->userAgent.clear();
        site->version.clear();
        // The platform record's texts live as long as the adapter.
        context.reset();
        adapter.reset();
    }
    EXPECT_EQ(memory.live(), before);
}

}  // namespace

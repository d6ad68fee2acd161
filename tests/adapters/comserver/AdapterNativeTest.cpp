// Trebanix's AdapterNative over the host tests' Native API component: the
// load steps, member access with by-reference parameters, the component's
// callbacks reaching a recording site, and the host heap balanced.

#include "adapters/comserver/AdapterNative.h"

#include <gtest/gtest.h>

#include "adapters/common/HostHeap.h"
#include "tests/adapters/common/ComApartment.h"
#include "tests/adapters/common/TestRegistration.h"
#include "tests/adapters/common/VariantTestValues.h"
#include "tests/adapters/comserver/RecordingSite.h"

namespace {

using Texts = std::vector<std::wstring>;

// Builds the full path of the test component beside the test program. The suffix selects a variant
// library, such as one without GetClassObject.
std::wstring component(const wchar_t* variant = L"") {
    return TestRegistration::besideProgram((std::wstring(L"orvashost_test_component") + variant +
                                            L".dll").c_str());
}

struct AdapterNativeTest : ::testing::Test {
    void SetUp() override {
        // TESTCOMP_MODE is cleared on both sides of each test, so a mode set by one case cannot
        // change how the component behaves in another test.
        SetEnvironmentVariableW(L"TESTCOMP_MODE", nullptr);
        // The baseline of host-heap blocks. TearDown requires the same count after everything is
        // released.
        blocksBefore = hostHeapBlocksInUse();
        ASSERT_EQ(AdapterNative::create(adapter), S_OK);
        ASSERT_EQ(adapter.query(context), S_OK);
        site = RecordingSite::make();
    }
    void TearDown() override {
        if (adapter) adapter->Unload();
        context.reset();
        adapter.reset();
        SetEnvironmentVariableW(L"TESTCOMP_MODE", nullptr);
        // Every text and blob either side allocated is given back.
        EXPECT_EQ(hostHeapBlocksInUse(), blocksBefore);
    }
    void load() {
        ASSERT_EQ(adapter->SetSite(site->listener()), S_OK);
        ASSERT_EQ(adapter->Load(L"TestClass", component().c_str()), S_OK);
    }
    // Expects the call to succeed and returns shown() of the result for a literal comparison.
    std::wstring callText(const wchar_t* method, Variant& params) {
        Variant result;
        EXPECT_EQ(context->CallMethod(method, params.get(), result.get()), S_OK) << method;
        return shown(result);
    }
    // Ignores the HRESULT. A failed read gives back whatever the adapter left in the value.
    Variant property(const wchar_t* name) {
        Variant value;
        context->GetPropVal(name, value.get());
        return value;
    }

    long blocksBefore = 0;
    ComRef<IAdapterDefBase> adapter;
    ComRef<IContext> context;
    ComRef<RecordingSite> site;
};

TEST_F(AdapterNativeTest, LoadStepsAndTheirFailures) {
    EXPECT_EQ(adapter->SetSite(nullptr), E_FAIL);
    EXPECT_EQ(adapter->Load(L"TestClass", nullptr), E_FAIL);
    EXPECT_EQ(adapter->Load(L"TestClass", L"orvashost_test_component.dll"), E_FAIL);  // relative
    EXPECT_EQ(adapter->Load(L"TestClass", component(L"_without_GetClassObject").c_str()), E_FAIL);
    EXPECT_EQ(GetModuleHandleW(L"orvashost_test_component_without_GetClassObject.dll"), nullptr);
    BOOL loaded = 1;
    adapter->IsLoaded(&loaded);
    EXPECT_EQ(loaded, 0);
    // Answers without a component.
    LONG number = 0;
    // Without a loaded component, these calls answer E_FAIL.
    EXPECT_EQ(adapter->GetInfo(&number), E_FAIL);
    EXPECT_EQ(adapter->SetLocale(L"ru"), E_FAIL);
    EXPECT_EQ(context->GetNMethods(&number), E_FAIL);
    Variant none;
    EXPECT_EQ(context->CallMethod(L"Echo", none.get(), nullptr), E_FAIL);

    struct Case {
        const wchar_t* mode;
        HRESULT hr;
        BOOL loaded;
        bool initCalled;
    };
    // With object-zero, loading fails before Init and the adapter is not loaded. init-false and
    // memmgr-false fail after Init, but the adapter still counts as loaded. With caps-minus1,
    // loading succeeds without Init.
    const Case cases[] = {{L"object-zero", E_FAIL, 0, false},
                          {L"init-false", E_FAIL, 1, true},
                          {L"memmgr-false", E_FAIL, 1, true},
                          {L"caps-minus1", S_OK, 1, false},
                          {L"", S_OK, 1, true}};
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"TESTCOMP_MODE", c.mode);
        ComRef<IAdapterDefBase> fresh;
        ASSERT_EQ(AdapterNative::create(fresh), S_OK);
        EXPECT_EQ(fresh->Load(L"TestClass", component().c_str()), c.hr) << c.mode;
        // The fresh adapter writes into the loaded variable from above, so each case's check reads
        // its own state.
        fresh->IsLoaded(&loaded);
        EXPECT_EQ(loaded, c.loaded) << c.mode;
        if (loaded) {
            ComRef<IContext> members;
            fresh.query(members);
            Variant init;
            // InitCalled is the component's own report of whether Init ran.
            EXPECT_EQ(members->GetPropVal(L"InitCalled", init.get()), S_OK);
            EXPECT_EQ(shown(init), c.initCalled ? L"true" : L"false") << c.mode;
        }
        // Each fresh adapter is unloaded so that its blocks are back on the host heap before
        // TearDown counts them.
        fresh->Unload();
    }
}

TEST_F(AdapterNativeTest, WithoutDestroyObjectTheLibraryStays) {
    // Without DestroyObject, Unload still succeeds and the adapter reports not loaded, yet the
    // library stays in the process.
    ASSERT_EQ(adapter->Load(L"TestClass", component(L"_without_DestroyObject").c_str()), S_OK);
    ASSERT_EQ(adapter->Unload(), S_OK);
    BOOL loaded = 1;
    adapter->IsLoaded(&loaded);
    EXPECT_EQ(loaded, 0);
    EXPECT_NE(GetModuleHandleW(L"orvashost_test_component_without_DestroyObject.dll"), nullptr);
    // The object left to the library needs its code after the adapter goes.
    context.reset();
    // Even after the adapter is released, the library stays loaded.
    adapter.reset();
    EXPECT_NE(GetModuleHandleW(L"orvashost_test_component_without_DestroyObject.dll"), nullptr);
}

TEST_F(AdapterNativeTest, NamesVersionAndMembers) {
    load();
    // A dummy non-null pointer shows that GetName writes the name into it.
    BSTR name = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(adapter->GetName(&name), S_OK);
    EXPECT_STREQ(name, L"TestClass");
    SysFreeString(name);
    LONG number = 0;
    EXPECT_EQ(adapter->GetInfo(&number), S_OK);
    EXPECT_EQ(number, 2000);
    EXPECT_EQ(context->GetNMethods(&number), S_OK);
    EXPECT_EQ(number, 8);
    // Alias 1 of method 6 is its Cyrillic name.
    EXPECT_EQ(context->GetMethodName(6, 1, &name), S_OK);
    EXPECT_STREQ(name, L"Эхо");
    SysFreeString(name);
    // A number the component does not know: no text, nothing released.
    name = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(context->GetMethodName(99, 0, &name), S_OK);
    EXPECT_EQ(name, nullptr);
    BOOL flag = 0;
    EXPECT_EQ(context->HasParamDefValue(0, 1, &flag), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(context->HasParamDefValue(0, 0, &flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(context->IsPropWritable(0, &flag), S_OK);
    EXPECT_EQ(flag, 0);
    // The lookup by the Cyrillic alias finds method 0, the same method as ByRef.
    EXPECT_EQ(context->FindMethod(L"ПоСсылке", &number), S_OK);
    EXPECT_EQ(number, 0);
}

TEST_F(AdapterNativeTest, PropertyReadsAndWrites) {
    load();
    EXPECT_EQ(shown(property(L"ReadOnly")), L"42");
    Variant text = textValue(L"stored");
    // The write goes through the Cyrillic alias, and the read through the other name shows it
    // landed on the same property.
    EXPECT_EQ(context->SetPropVal(L"ЧтениеЗапись", text.get()), S_OK);
    EXPECT_EQ(shown(property(L"ReadWrite")), L"stored");

    struct Case {
        const wchar_t* name;
        HRESULT read;
        HRESULT write;
    };
    // ReadOnly refuses writes, WriteOnly refuses reads, and an unknown name gives
    // DISP_E_MEMBERNOTFOUND both ways.
    const Case cases[] = {{L"ReadOnly", S_OK, E_FAIL},
                          {L"WriteOnly", E_FAIL, S_OK},
                          {L"NoSuchProperty", DISP_E_MEMBERNOTFOUND, DISP_E_MEMBERNOTFOUND}};
    for (const Case& c : cases) {
        Variant value = textValue(L"stale");
        EXPECT_EQ(context->GetPropVal(c.name, value.get()), c.read) << c.name;
        // A failed read leaves the caller's value empty.
        if (FAILED(c.read)) {
            EXPECT_EQ(value.type(), VT_EMPTY) << c.name;
        }
        EXPECT_EQ(context->SetPropVal(c.name, text.get()), c.write) << c.name;
    }
}

TEST_F(AdapterNativeTest, MethodCallsWithByReferenceParameters) {
    load();
    // The component reports the types it was given and changes each
    // argument: texts to its own, numbers doubled, others to their index.
    struct Case {
        std::vector<std::wstring> args;  // "#n" for a number, "-" for an empty value
        std::wstring result;
        std::wstring after;
    };
    // The result holds one code for each of the three parameters, defaults included. After the
    // call only the passed arguments come back: texts as "outN:" plus the text, numbers doubled (5
    // to 10), an empty argument as its index, and a fourth argument emptied.
    const Case cases[] = {
        {{L"a"}, L"22;22;3;", L"[out0:a]"},
        {{L"a", L"#5", L"c"}, L"22;3;22;", L"[out0:a, 10, out2:c]"},
        {{L"a", L"#5", L"c", L"d"}, L"22;3;22;", L"[out0:a, 10, out2:c, (empty)]"},
        {{L"-", L"b"}, L"1;22;3;", L"[0, out1:b]"},
        // Nothing passed: parameter 0 has no default and stays empty.
        {{}, L"0;22;3;", L"[]"},
    };
    for (const Case& c : cases) {
        std::vector<Variant> values;
        for (const std::wstring& a : c.args) {
            if (a == L"-") {
                values.emplace_back();
            } else if (a[0] == L'#') {
                values.push_back(numberValue(std::stol(a.substr(1))));
            } else {
                values.push_back(textValue(a.c_str()));
            }
        }
        Variant params;
        // The same zero-based VARIANT vector as the COM adapter tests use, owned by params once
        // attached.
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
        for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
            SafeArrayPutElement(array, &i, values[static_cast<std::size_t>(i)].get());
        }
        V_VT(params.get()) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(params.get()) = array;
        EXPECT_EQ(callText(L"ByRef", params), c.result);
        EXPECT_EQ(shown(params), c.after);
    }

    Variant result;
    Variant number = numberValue(1);
    // A plain number is refused as parameters. Fail answers E_FAIL, an unknown method answers
    // DISP_E_MEMBERNOTFOUND, and Proc0 runs with neither params nor result.
    EXPECT_EQ(context->CallMethod(L"ByRef", number.get(), result.get()), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(context->CallMethod(L"Fail", nullptr, result.get()), E_FAIL);
    EXPECT_EQ(context->CallMethod(L"Nothing", nullptr, result.get()), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(context->CallMethod(L"Proc0", nullptr, nullptr), S_OK);
}

TEST_F(AdapterNativeTest, CallbacksReachTheSite) {
    load();
    // The component's summary is compared literally. "depth 5" follows its own SetEventBufferDepth
    // 5, which the site recorded.
    site->readAnswer = numberValue(9);
    Variant none;
    EXPECT_EQ(callText(L"Callbacks", none), L"read 1 vt 3 error 0 depth 5");
    // The site records in call order. The second AddError has no source or description, so both
    // are recorded as "(null)", with code -1.
    EXPECT_EQ(site->texts(),
              (Texts{L"AddError 1004|source|описание|5", L"AddError 1006|(null)|(null)|-1",
                     L"ExternalEvent src|msg|data", L"SetStatusLine status", L"ResetStatusLine",
                     L"RegisterProfileAs profile", L"Write key=5", L"Read key",
                     L"SetEventBufferDepth 5", L"CleanEventBuffer", L"GetEventBufferDepth"}));
}

TEST_F(AdapterNativeTest, MessageBoxesAndPlatformInformationGoToThePage) {
    load();
    ASSERT_EQ(adapter->SetLocale(L"ru_RU"), S_OK);
    // The answer becomes the component's; a yes/no holds no memory.
    V_VT(site->queryAnswer.get()) = VT_BOOL;
    V_BOOL(site->queryAnswer.get()) = VARIANT_TRUE;
    site->version = textValue(L"8.3.24");
    site->userAgent = textValue(L"Mozilla");
    Variant none;
    // The locale set before the call reaches the component as "ru_RU". The platform information is
    // fetched twice, which is why the site records getUserAgent and getVersion twice each.
    EXPECT_EQ(callText(L"Boxes", none),
              L"alert 1 confirm 1 vt 11 info 8.3.24|Mozilla|2 same 1 other 1 locale ru_RU");
    EXPECT_EQ(site->texts(), (Texts{L"messageBox hello", L"queryBox sure?", L"getUserAgent",
                                    L"getVersion", L"getUserAgent", L"getVersion"}));
}

TEST_F(AdapterNativeTest, WithoutASiteHostOperationsAnswerNothing) {
    ASSERT_EQ(adapter->Load(L"TestClass", component().c_str()), S_OK);
    Variant none;
    // Without a site the summary shows read 0, error 99 and depth 0, and the call itself still
    // succeeds.
    EXPECT_EQ(callText(L"Callbacks", none), L"read 0 vt 3 error 99 depth 0");
}

}  // namespace

// The Trebanix site over the host tests' Native API component: its
// initialisation, the member tables it keeps, reference counts that hold
// when component threads take and drop references, and a page that ends
// the site from inside one of the component's callbacks.

#include "adapters/comserver/AddInSite.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <thread>
#include <vector>

#include "tests/adapters/common/ComApartment.h"
#include "tests/adapters/comserver/RecordingListener.h"
#include "tests/adapters/comserver/TrebanixRegistration.h"
#include "tests/support/MessagePump.h"

namespace {

std::wstring component() { return TestRegistration::besideProgram(L"orvashost_test_component.dll"); }

// The component's library while it is loaded, else null.
HMODULE componentModule() { return GetModuleHandleW(component().c_str()); }

// A number the component's library leaves in the environment (0 when none).
long componentMark(const wchar_t* name) {
    wchar_t text[32] = {};
    GetEnvironmentVariableW(name, text, 32);
    return std::wcstol(text, nullptr, 10);
}

struct SiteTest : ::testing::Test {
    static void SetUpTestSuite() { ASSERT_EQ(TrebanixRegistration::registerForActivation(), S_OK); }
    void SetUp() override {
        SetEnvironmentVariableW(L"TESTCOMP_MODE", nullptr);
        ASSERT_EQ(AddInSite::create(site), S_OK);
    }
    void TearDown() override { SetEnvironmentVariableW(L"TESTCOMP_MODE", nullptr); }
    HRESULT initialize(LONG getInfo = 1, short kind = 2, const std::wstring& path = component()) {
        return initializeSite(site.get(), getInfo, kind, path);
    }
    static HRESULT initializeSite(IAddInSite* target, LONG getInfo = 1, short kind = 2,
                                  const std::wstring& path = component()) {
        Bstr name(L"TestClass"), file(path.c_str());
        return target->initialize(name.get(), getInfo, kind, file.get());
    }
    const ComponentDescription& description() {
        return static_cast<AddInSite*>(site.get())->description();
    }
    ComRef<IAddInSite> site;
};

TEST_F(SiteTest, TablesLeaveOutMembersWithoutBothNames) {
    ASSERT_EQ(initialize(), S_OK);
    const ComponentDescription& d = description();
    EXPECT_TRUE(d.autoFill);
    EXPECT_EQ(d.nMethods, 8);
    EXPECT_EQ(d.nMethodsActual, 7);  // "Dropped" has no Russian name
    EXPECT_EQ(d.nProps, 5);
    EXPECT_EQ(d.nPropsActual, 4);
    ASSERT_EQ(d.methods.size(), 7u);
    EXPECT_EQ(d.methods[0].names[1], L"ПоСсылке");
    EXPECT_EQ(d.methods[0].nParams, 3);
    EXPECT_TRUE(d.methods[0].hasRetVal);
    ASSERT_EQ(d.methods[0].params.size(), 3u);
    EXPECT_FALSE(d.methods[0].params[0].hasDefVal);
    EXPECT_TRUE(d.methods[0].params[1].hasDefVal);
    EXPECT_EQ(d.methods[0].params[2].num, 2);
    EXPECT_FALSE(d.methods[1].hasRetVal);
    ASSERT_EQ(d.properties.size(), 4u);
    EXPECT_TRUE(d.properties[0].readable);
    EXPECT_FALSE(d.properties[0].writable);
    EXPECT_FALSE(d.properties[3].readable);
    EXPECT_TRUE(d.properties[3].writable);

    LONG version = 0;
    site->getVersion(&version);
    EXPECT_EQ(version, 2000);
    Bstr name;
    site->getName(name.put());
    EXPECT_STREQ(name.get(), L"TestClass");
    // One initialisation per site.
    EXPECT_EQ(initialize(), E_UNEXPECTED);
    site->done();
}

TEST_F(SiteTest, TablesAreKeptOnlyBelowTwoThousandMembers) {
    struct Case {
        const wchar_t* mode;
        bool autoFill;
        std::int32_t methods;
        std::int32_t methodsActual;
        std::int32_t propsActual;
    };
    const Case cases[] = {{L"members-1999", true, 1989, 1988, 9},
                          {L"members-2000", false, 1990, 0, 0}};
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"TESTCOMP_MODE", c.mode);
        ComRef<IAddInSite> fresh;
        ASSERT_EQ(AddInSite::create(fresh), S_OK);
        Bstr name(L"TestClass"), file(component().c_str());
        EXPECT_EQ(fresh->initialize(name.get(), 0, 2, file.get()), S_OK) << c.mode;
        const ComponentDescription& d = static_cast<AddInSite*>(fresh.get())->description();
        EXPECT_EQ(d.autoFill, c.autoFill) << c.mode;
        EXPECT_EQ(d.nMethods, c.methods) << c.mode;
        EXPECT_EQ(d.nProps, 10) << c.mode;
        EXPECT_EQ(d.nMethodsActual, c.methodsActual) << c.mode;
        EXPECT_EQ(d.nPropsActual, c.propsActual) << c.mode;
        EXPECT_EQ(static_cast<std::int32_t>(d.methods.size()), c.methodsActual) << c.mode;
        LONG version = 0;
        fresh->getVersion(&version);
        EXPECT_EQ(version, -1) << c.mode;  // not asked for
        fresh->done();
    }
}

TEST_F(SiteTest, InitializeFailures) {
    EXPECT_EQ(initialize(1, 3), E_NOTIMPL);
    ComRef<IAddInSite> missing;
    ASSERT_EQ(AddInSite::create(missing), S_OK);
    Bstr name(L"TestClass"), file((component() + L".missing").c_str());
    EXPECT_EQ(missing->initialize(name.get(), 1, 2, file.get()), E_FAIL);
    // Calls then reach an adapter without a component.
    Variant result;
    EXPECT_EQ(missing->call(Bstr(L"Echo").get(), nullptr, result.get()), E_FAIL);
    Bstr extension;
    EXPECT_EQ(missing->getName(extension.put()), S_OK);
    EXPECT_FALSE(extension);

    // A component whose object is not made: the site lets its adapter go.
    SetEnvironmentVariableW(L"TESTCOMP_MODE", L"object-zero");
    ComRef<IAddInSite> empty;
    ASSERT_EQ(AddInSite::create(empty), S_OK);
    Bstr good(component().c_str());
    EXPECT_EQ(empty->initialize(name.get(), 1, 2, good.get()), E_FAIL);
    EXPECT_EQ(empty->getPropertyValue(Bstr(L"ReadOnly").get(), result.get()), E_FAIL);
}

TEST_F(SiteTest, CountsHoldUnderReferencesFromManyThreads) {
    ASSERT_EQ(initialize(), S_OK);
    ComRef<IInnerListener> callbacks;
    ASSERT_EQ(site.query(callbacks), S_OK);
    auto count = [](IUnknown* object) {
        object->AddRef();
        return object->Release();
    };
    const ULONG siteBefore = count(site.get());
    const ULONG callbacksBefore = count(callbacks.get());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                site->AddRef();
                callbacks->AddRef();
                LONG depth = 0;
                callbacks->GetEventBufferDepth(&depth);  // takes the site for the call
                callbacks->Release();
                site->Release();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(count(site.get()), siteBefore);
    EXPECT_EQ(count(callbacks.get()), callbacksBefore);
    site->done();
}

TEST_F(SiteTest, CallbacksOutliveTheirSiteAndThenFail) {
    ComRef<IInnerListener> callbacks;
    ASSERT_EQ(site.query(callbacks), S_OK);
    LONG depth = 0;
    EXPECT_EQ(callbacks->GetEventBufferDepth(&depth), S_OK);
    EXPECT_EQ(depth, 1);
    site.reset();
    EXPECT_EQ(callbacks->GetEventBufferDepth(&depth), E_FAIL);
    ComRef<ISiteEx> page;
    EXPECT_EQ(callbacks.query(page), E_NOINTERFACE);
}

// The page ends a site (calls done, or lets go of its last reference)
// from inside a callback of the component: a status-line text during a
// method call, and a timer's external event that the component raises from
// the message loop. The component's code is below the callback, so it
// must stay loaded until that code has returned; then the library goes,
// once, with no object of it left, and the ended site refuses calls.
TEST_F(SiteTest, AnEndInsideACallbackWaitsUntilTheComponentHasReturned) {
    struct Case {
        const wchar_t* mode;
        const wchar_t* pageFunction;
        bool releaseInstead;     // the page lets go of the site instead of calling done
        bool endsWithTheCall;    // the call into the component is the outermost
    };
    const Case cases[] = {{L"status-line", L"setStatusLine", false, true},
                          {L"status-line", L"setStatusLine", true, true},
                          {L"timer", L"externalEvent", false, false},
                          {L"timer", L"externalEvent", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.mode) + (c.releaseInstead ? L", released" : L", done"));
        SetEnvironmentVariableW(L"TESTCOMP_MODE", c.mode);
        SetEnvironmentVariableW(L"TESTCOMP_RETURNED", nullptr);
        const long locks = comModuleLockCount();
        const long unloads = componentMark(L"TESTCOMP_UNLOADS");

        ComRef<IAddInSite> ended;
        ASSERT_EQ(AddInSite::create(ended), S_OK);
        ASSERT_EQ(initializeSite(ended.get()), S_OK);
        ComRef<RecordingListener> page = RecordingListener::make();
        ComRef<ISiteEx> siteEx;
        ASSERT_EQ(ended.query(siteEx), S_OK);
        siteEx->setListener(page.get());
        siteEx.reset();

        IAddInSite* const raw = ended.get();
        HMODULE loadedAfterEnd = nullptr;
        std::int32_t liveAfterEnd = -1;
        HRESULT callAfterEnd = S_OK;
        page->hooks[c.pageFunction] = [&] {
            if (c.releaseInstead) {
                ended.reset();
            } else {
                raw->done();
                Variant result;
                callAfterEnd = raw->call(Bstr(L"Echo").get(), nullptr, result.get());
            }
            loadedAfterEnd = componentModule();
            if (loadedAfterEnd != nullptr) {
                using Count = std::int32_t (*)();
                liveAfterEnd = reinterpret_cast<Count>(reinterpret_cast<void*>(
                    GetProcAddress(loadedAfterEnd, "LiveObjects")))();
            }
        };

        Variant result;
        EXPECT_EQ(raw->call(Bstr(L"Proc0").get(), nullptr, result.get()), S_OK);
        if (c.endsWithTheCall) {
            EXPECT_EQ(componentModule(), nullptr);
        }
        EXPECT_TRUE(testsupport::PumpUntil([] { return componentModule() == nullptr; }));

        EXPECT_EQ(page->texts().size(), 1u);
        // Inside the callback the component was still there ...
        EXPECT_NE(loadedAfterEnd, nullptr);
        EXPECT_EQ(liveAfterEnd, 1);
        // ... and its own code ran on after the callback, before the
        // library went: once, with its object destroyed.
        EXPECT_EQ(componentMark(L"TESTCOMP_RETURNED"), 1);
        EXPECT_EQ(componentMark(L"TESTCOMP_UNLOADS"), unloads + 1);
        EXPECT_EQ(componentMark(L"TESTCOMP_LIVE_AT_UNLOAD"), 0);
        if (!c.releaseInstead) {
            EXPECT_EQ(callAfterEnd, E_FAIL);
            Variant later;
            EXPECT_EQ(ended->call(Bstr(L"Echo").get(), nullptr, later.get()), E_FAIL);
            EXPECT_EQ(ended->getPropertyValue(Bstr(L"ReadOnly").get(), later.get()), E_FAIL);
            ended.reset();
        }
        EXPECT_EQ(ended.get(), nullptr);
        page.reset();
        EXPECT_EQ(comModuleLockCount(), locks) << "objects of the site left alive";
        const auto canUnload = TrebanixRegistration::exported<HRESULT(STDAPICALLTYPE*)()>("DllCanUnloadNow");
        ASSERT_NE(canUnload, nullptr);
        EXPECT_EQ(canUnload(), S_OK) << "the site's adapter left alive";
    }
}

}  // namespace

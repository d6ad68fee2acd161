// Trebanix64.dll as page script uses it: created by ProgID, its objects'
// interfaces and dispatch identifiers, the real Pellucore64.dll loaded and
// called through the sites, and the page listener's calls.

#include <gtest/gtest.h>
#include <objsafe.h>

#include <algorithm>
#include <thread>

#include "ComServerInterfaces.h"
#include "TrebanixLib.h"
#include "tests/adapters/common/ComApartment.h"
#include "tests/adapters/common/DispatchCall.h"
#include "tests/adapters/common/TestComAddIn.h"
#include "tests/adapters/comserver/CanaryLibrary.h"
#include "tests/adapters/comserver/RecordingListener.h"
#include "tests/adapters/comserver/ScriptArray.h"
#include "tests/adapters/comserver/TrebanixRegistration.h"
#include "tests/support/MessagePump.h"

namespace {

using Texts = std::vector<std::wstring>;

// Adding a reference and then releasing it returns the object's count as Release reports it,
// leaving the count unchanged.
ULONG refCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

template <class T>
ComRef<T> createByProgId(const wchar_t* progId) {
    ComRef<T> made;
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(progId, &clsid))) {
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T), made.putVoid());
    }
    return made;
}

using testsupport::Pump;
using testsupport::PumpUntil;

// A late-bound call as script makes it: by name, arguments in order.
HRESULT scriptCall(IDispatch* object, const wchar_t* name, std::vector<Variant> args,
                   VARIANT* result, DISPID* resolved = nullptr) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    // The DISPID is reported even when the lookup fails; it then remains DISPID_UNKNOWN.
    if (resolved != nullptr) *resolved = id;
    if (FAILED(hr)) return hr;
    // DISPPARAMS lists arguments last first. These are shallow copies, and args keeps ownership of
    // the values, alive until Invoke returns.
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it->get());
    // With no arguments, rgvarg is null and cArgs is 0.
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                         static_cast<UINT>(reversed.size()), 0};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                          nullptr, nullptr);
}

Variant objectValue(IDispatch* object) {
    Variant v;
    V_VT(v.get()) = VT_DISPATCH;
    V_DISPATCH(v.get()) = object;
    // The VARIANT counts as an owner of the object, so it takes its own reference.
    object->AddRef();
    return v;
}

// scriptCall consumes its argument vector, so each attempt gets deep copies of the same values.
std::vector<Variant> copies(const std::vector<Variant>& from) {
    std::vector<Variant> out(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) out[i].copyFrom(from[i].get());
    return out;
}

struct ServerTest : ::testing::Test {
    static void SetUpTestSuite() {
        // Registration happens once per suite: the server's classes, and the test COM add-in's
        // class from the file beside the test program.
        ASSERT_EQ(TrebanixRegistration::registerForActivation(), S_OK);
        const std::wstring file = TestRegistration::besideProgram(TestComAddInFile);
        TestRegistration::addClass(TestComAddInProgId, CLSID_TestComAddIn, file);
    }

    void SetUp() override {
        // Each test starts with a fresh service and a fresh recording listener.
        service = createByProgId<IAddInServiceExObject>(L"Trebanix.AddInServiceEx_1323");
        ASSERT_TRUE(service);
        listener = RecordingListener::make();
    }

    // Once the page lets go of everything, no object of the server is left
    // alive and its library may unload.
    void TearDown() override {
        service.reset();
        listener.reset();
        // Messages are pumped briefly so that work posted to this thread can run and drop its
        // references before the unload check.
        Pump(50);
        auto canUnloadNow = TrebanixRegistration::exported<HRESULT(STDAPICALLTYPE*)()>("DllCanUnloadNow");
        ASSERT_NE(canUnloadNow, nullptr);
        EXPECT_EQ(canUnloadNow(), S_OK) << "objects of the server left alive";
    }

    // The component loaded under the name Sign, with the listener set.
    void loadSign() {
        // init with the listener must come before loadAddIn, which reports to that listener.
        ASSERT_EQ(service->init(listener.get()), S_OK);
        Bstr name(L"Sign"), url(L"http://127.0.0.1/ignored.dll");
        ASSERT_EQ(service->loadAddIn(name.get(), url.get(), 3), S_OK);
    }

    // EXPECT rather than ASSERT is used here, so a failed createInstance returns an empty ComRef
    // and the test goes on.
    ComRef<IAddInSite> instance(const wchar_t* fullName = L"Sign.Kalvorine") {
        ComRef<IAddInSite> site;
        Bstr name(fullName);
        EXPECT_EQ(service->createInstance(name.get(), site.put()), S_OK);
        return site;
    }

    // A site of the test COM add-in, made and initialised as the library
    // itself would for a COM-kind class.
    ComRef<IAddInSite> comSite() {
        auto site = createByProgId<IAddInSite>(L"Trebanix.AddInSite");
        ComRef<ISiteEx> page;
        site.query(page);
        // The listener is set before initialize, so anything the add-in reports during
        // initialisation reaches the page.
        page->setListener(listener.get());
        Bstr progId(TestComAddInProgId);
        EXPECT_EQ(site->initialize(progId.get(), 1, 1, nullptr), S_OK);
        return site;
    }

    ComRef<IAddInServiceExObject> service;
    ComRef<RecordingListener> listener;
};

TEST_F(ServerTest, TheServiceAnswersItsInterfacesAndDispatchIdentifiers) {
    for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID_IAddInServiceExObject, IID_IObjectSafety}) {
        ComRef<IUnknown> got;
        EXPECT_EQ(service.query(iid, got), S_OK);
    }
    ComRef<IUnknown> refused;
    // The service answers IAddInServiceExObject but refuses the plain IAddInServiceEx.
    EXPECT_EQ(service.query(IID_IAddInServiceEx, refused), E_NOINTERFACE);

    const wchar_t* const names[] = {L"init", L"loadAddIn", L"createInstance", L"releaseObject",
                                    L"setLocale"};
    // The five script-visible names resolve to DISPIDs 1 to 5 in the order listed.
    for (DISPID expected = 1; expected <= 5; ++expected) {
        LPOLESTR name = const_cast<LPOLESTR>(names[expected - 1]);
        DISPID id = 0;
        EXPECT_EQ(service->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, expected);
    }
    UINT count = 0;
    EXPECT_EQ(service->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComRef<ITypeInfo> info;
    // There is one type info, at index 0; index 1 is out of range.
    EXPECT_EQ(service->GetTypeInfo(1, 0, info.put()), DISP_E_BADINDEX);
    EXPECT_EQ(service->GetTypeInfo(0, 0, info.put()), S_OK);
}

TEST_F(ServerTest, SitesAndAdaptersAnswerTheirInterfaces) {
    struct Case {
        const wchar_t* progId;
        std::vector<IID> answered;
        std::vector<IID> refused;
    };
    // Each class is checked against the interfaces it must answer and those it must refuse.
    const Case cases[] = {
        {L"Trebanix.AddInSite",
         {IID_IAddInSite, IID_IDispatch, IID_IInnerListener, IID_ISiteEx},
         {IID_IAddInSiteEx, IID_IAddInServiceEx}},
        {L"Trebanix.AdapterNative",
         {IID_IAdapterNative, IID_IDispatch, IID_IContext, IID_IAdapterDefBase},
         {IID_IAdapterCOM, IID_IInnerListener}},
        {L"Trebanix.AdapterCOM",
         {IID_IAdapterCOM, IID_IDispatch, IID_IContext, IID_IAdapterDefBase},
         {IID_IAdapterNative}},
    };
    for (const Case& c : cases) {
        auto object = createByProgId<IUnknown>(c.progId);
        ASSERT_TRUE(object) << c.progId;
        for (const IID& iid : c.answered) {
            ComRef<IUnknown> got;
            EXPECT_EQ(object.query(iid, got), S_OK) << c.progId;
        }
        for (const IID& iid : c.refused) {
            ComRef<IUnknown> got;
            EXPECT_EQ(object.query(iid, got), E_NOINTERFACE) << c.progId;
        }
    }
    auto site = createByProgId<IDispatch>(L"Trebanix.AddInSite");
    LPOLESTR callback = const_cast<LPOLESTR>(L"callback");
    DISPID id = 0;
    // The site does not expose its callbacks by name to script.
    EXPECT_EQ(site->GetIDsOfNames(IID_NULL, &callback, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

TEST_F(ServerTest, ObjectSafetyOptions) {
    ComRef<IObjectSafety> safety;
    ASSERT_EQ(service.query(IID_IObjectSafety, safety), S_OK);
    // Starting from nonzero values shows that each call overwrites the outputs.
    DWORD supported = 9, enabled = 9;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    // Supported is both objsafe bits, safe for untrusted callers and for untrusted data, and none
    // is enabled at first.
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 0u);
    // Mask 3 with enable 1 turns on only the caller bit.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, 1), S_OK);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, 1u);
    // Asking for a bit outside the supported set fails.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 4, 4), E_FAIL);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IAddInServiceEx, 3, 3), E_NOINTERFACE);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IAddInServiceEx, &supported, &enabled),
              E_NOINTERFACE);
    // A refused interface zeroes both outputs.
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, &enabled), E_POINTER);
}

// An outer object for the aggregated form: it keeps the inner IUnknown.
class Outer : public ComObject<Outer, IPersist> {
public:
    void* findInterface(REFIID iid) {
        // Outer's own IPersist is tried first, and anything else is delegated to the aggregated
        // inner object.
        if (void* own = comFindInterface(iid, {comEntry<IPersist>(this)})) return own;
        void* inner = nullptr;
        if (this->inner && SUCCEEDED(this->inner->QueryInterface(iid, &inner))) {
            // The inner object's interface already holds a reference to us.
            static_cast<IUnknown*>(inner)->Release();
            return inner;
        }
        return nullptr;
    }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    // Outer keeps the inner object alive for as long as it holds this reference.
    ComRef<IUnknown> inner;
};

TEST_F(ServerTest, ClassObjectsAggregationAndUnloading) {
    auto getClassObject =
        TrebanixRegistration::exported<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(
            "DllGetClassObject");
    auto canUnloadNow = TrebanixRegistration::exported<HRESULT(STDAPICALLTYPE*)()>("DllCanUnloadNow");
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);
    // A null output pointer is rejected before the class is looked up.
    EXPECT_EQ(getClassObject(CLSID_AddInServiceEx, IID_IClassFactory, nullptr), E_POINTER);
    ComRef<IClassFactory> factory;
    // The test add-in's class is registered elsewhere and is not served by this library's class
    // objects.
    EXPECT_EQ(getClassObject(CLSID_TestComAddIn, IID_IClassFactory, factory.putVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(CLSID_AddInServiceEx, IID_IClassFactory, factory.putVoid()), S_OK);

    ComRef<IPersist> outer;
    ASSERT_EQ(Outer::create(outer), S_OK);
    ComRef<IUnknown> inner;
    // COM allows only IUnknown to be asked for when creating an aggregated object.
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IDispatch, inner.putVoid()),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, inner.putVoid()), S_OK);
    static_cast<Outer*>(outer.get())->inner = inner;
    // Through the outer object the service is one object with it.
    ComRef<IAddInServiceExObject> aggregated;
    ASSERT_EQ(outer.query(aggregated), S_OK);
    ComRef<IPersist> back;
    // From the service's interface, a query for IPersist reaches Outer, so both have one identity.
    EXPECT_EQ(aggregated.query(back), S_OK);
    EXPECT_EQ(back.get(), outer.get());
    // All references from the aggregation part are dropped, so only the fixture's objects remain.
    aggregated.reset();
    back.reset();
    static_cast<Outer*>(outer.get())->inner.reset();
    inner.reset();
    outer.reset();

    // Live objects, a client's class object and server locks keep the
    // library; nothing else does.
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // the fixture's service
    service.reset();
    listener.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // the held class object
    // The lock is taken while the class object is held; after both references go, the lock alone
    // remains.
    factory->LockServer(TRUE);
    ComRef<IClassFactory> held = factory;
    factory.reset();
    held.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // the lock
    // The server lock is module-wide, so any class object can undo it.
    ASSERT_EQ(getClassObject(CLSID_AddInServiceEx, IID_IClassFactory, factory.putVoid()), S_OK);
    factory->LockServer(FALSE);
    factory.reset();
    // The fixture's service is already gone, so TearDown's check also finds nothing alive.
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(ServerTest, LoadsTheComponentAndHandsOutSites) {
    loadSign();
    // Loading reports the component's class to the page once, as name and class.
    EXPECT_EQ(listener->texts(), (Texts{L"registerClassName(Sign.Kalvorine)"}));
    Bstr name(L"Sign"), url(L"");
    // Loading the same name again, with another url and kind, does nothing new.
    EXPECT_EQ(service->loadAddIn(name.get(), url.get(), 2), S_OK);
    EXPECT_EQ(listener->calls.size(), 1u);  // loaded once, told once

    ComRef<IAddInSite> first = instance();
    ComRef<IAddInSite> second = instance();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    LONG version = 0;
    // The first createInstance returns the site made at load, which asked for the version. Later
    // sites do not ask and report -1.
    first->getVersion(&version);
    EXPECT_EQ(version, 2000);
    second->getVersion(&version);
    EXPECT_EQ(version, -1);
    Bstr extension;
    EXPECT_EQ(second->getName(extension.put()), S_OK);
    EXPECT_STREQ(extension.get(), L"Kalvorine");

    ComRef<IAddInSite> none;
    Bstr unknown(L"Sign.Nothing");
    // An unknown class name fails and leaves the output empty.
    EXPECT_EQ(service->createInstance(unknown.get(), none.put()), E_INVALIDARG);
    EXPECT_FALSE(none);
}

TEST_F(ServerTest, ScriptCallsReachTheComponent) {
    loadSign();
    ComRef<IAddInSite> site = instance();
    Variant result;
    // An empty array passes no arguments.
    auto empty = ScriptArray::make({});
    ASSERT_EQ(scriptCall(site.get(), L"call",
                         values(textValue(L"Version"), objectValue(empty.get())), result.get()),
              S_OK);
    EXPECT_EQ(shown(result), L"1.3.2.3 x64");

    // By-reference outputs come back into the script array.
    auto outputs = ScriptArray::make({std::wstring(L"ip?"), std::wstring(L"mac?")});
    ASSERT_EQ(scriptCall(site.get(), L"call",
                         values(textValue(L"GetCurrentIPnMAC"), objectValue(outputs.get())),
                         result.put()),
              S_OK);
    EXPECT_EQ(result.type(), VT_I4);
    EXPECT_EQ(outputs->elements.size(), 2u);
    EXPECT_NE(shown(outputs->elements[0]), L"ip?");

    // Properties by either name.
    Variant enabled;
    EXPECT_EQ(scriptCall(site.get(), L"getPropertyValue", values(textValue(L"IsEnabled")),
                         enabled.get()),
              S_OK);
    EXPECT_EQ(enabled.type(), VT_BOOL);
    Variant off;
    V_VT(off.get()) = VT_BOOL;
    V_BOOL(off.get()) = VARIANT_FALSE;
    EXPECT_EQ(site->setPropertyValue(Bstr(L"Включен").get(), off.get()), S_OK);
    EXPECT_EQ(site->getPropertyValue(Bstr(L"IsEnabled").get(), enabled.put()), S_OK);
    EXPECT_EQ(shown(enabled), L"false");
    // Writing a property the component does not let be written fails with E_FAIL.
    EXPECT_EQ(site->setPropertyValue(Bstr(L"IsTimerPresent").get(), off.get()), E_FAIL);
    // Unknown property and method names both come back as DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(site->getPropertyValue(Bstr(L"NoSuchProperty").get(), enabled.put()),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(site->call(Bstr(L"NoSuchMethod").get(), nullptr, result.put()), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ServerTest, ScriptArrayHolesKeepTheirPositions) {
    ComRef<IAddInSite> site = comSite();
    // Index 1 is a hole.
    auto args = ScriptArray::make({std::wstring(L"a"), std::nullopt, std::wstring(L"c")});
    Variant params = objectValue(args.get());
    Variant result;
    ASSERT_EQ(site->call(Bstr(L"Fill").get(), params.get(), result.get()), S_OK);
    // Element 1 could not be read: the method gets it as an empty value in
    // its place, and element 2 stays argument 2.
    EXPECT_EQ(shown(result), L"a||c");
    // The method wrote element 0, and element 1 is now present holding an empty value.
    EXPECT_EQ(args->contents(), L"[changed, (empty), c]");

    // Null, non-objects and empty arrays pass no arguments.
    for (Variant& none : values(Variant(), numberValue(3), textValue(L"x"))) {
        ASSERT_EQ(site->call(Bstr(L"Fill").get(), none.get(), result.put()), S_OK);
        EXPECT_EQ(shown(result), L"|d1|2");
    }
    // A null parameter pointer is accepted the same way.
    EXPECT_EQ(site->call(Bstr(L"Fill").get(), nullptr, result.put()), S_OK);
    // done ends the site before TearDown checks for unloading.
    site->done();
}

TEST_F(ServerTest, NotificationsFromOtherThreadsArriveInOrderOnThePageThread) {
    ComRef<IAddInSite> site = comSite();
    // The add-in raises three events from a thread of its own while this
    // thread is inside the call.
    auto count = ScriptArray::make({std::wstring(L"3")});
    Variant params = objectValue(count.get());
    Variant result;
    ASSERT_EQ(site->call(Bstr(L"RaiseFromThread").get(), params.get(), result.get()), S_OK);
    // Events raised from the add-in's thread are queued, and none reaches the page during the
    // call.
    EXPECT_TRUE(listener->calls.empty());

    // The same path as a Native component's thread: the site's callbacks.
    ComRef<IInnerListener> callbacks;
    ASSERT_EQ(site.query(callbacks), S_OK);
    // Each callback is made from a thread other than the page's. Read, Write and RegisterProfileAs
    // are refused, and the rest return S_OK.
    std::thread worker([&] {
        Bstr source(L"src"), description(L"broken"), text(L"busy");
        EXPECT_EQ(callbacks->AddError(1004, source.get(), description.get(), 5), S_OK);
        EXPECT_EQ(callbacks->SetStatusLine(text.get()), S_OK);
        EXPECT_EQ(callbacks->ResetStatusLine(), S_OK);
        Variant value;
        EXPECT_EQ(callbacks->Read(source.get(), value.get(), nullptr, nullptr), E_FAIL);
        EXPECT_EQ(callbacks->Write(source.get(), value.get()), E_FAIL);
        EXPECT_EQ(callbacks->RegisterProfileAs(source.get()), E_FAIL);
        EXPECT_EQ(callbacks->SetEventBufferDepth(5), S_OK);
    });
    worker.join();
    // Nothing queued arrives until this thread pumps messages.
    PumpUntil([&] { return listener->calls.size() >= 6; });
    // Delivery keeps queue order: the three events queued during the call come before the worker's
    // three calls.
    EXPECT_EQ(listener->texts(),
              (Texts{L"externalEvent(worker, 0, )", L"externalEvent(worker, 1, )",
                     L"externalEvent(worker, 2, )", L"addError(1004:ui2, src, broken, 5:i4)",
                     L"setStatusLine(busy)", L"resetStatusLine()"}));
    // Every call reaches the listener on the test thread.
    for (const auto& call : listener->calls) EXPECT_EQ(call.thread, GetCurrentThreadId());
    LONG depth = 0;
    // The depth the worker set is read back through the same callbacks object.
    EXPECT_EQ(callbacks->GetEventBufferDepth(&depth), S_OK);
    EXPECT_EQ(depth, 5);
    site->done();
}

TEST_F(ServerTest, NoNestedDeliveryWhileAPageFunctionPumpsMessages) {
    ComRef<IAddInSite> site = comSite();
    ComRef<IInnerListener> callbacks;
    ASSERT_EQ(site.query(callbacks), S_OK);
    // The first event's page function shows a "modal dialog": it pumps
    // messages, so the timers fire inside it.
    bool inDialog = false;
    // Only the first event pumps; the guard keeps later events from starting another nested pump.
    listener->hooks[L"externalEvent"] = [&] {
        if (inDialog) return;
        inDialog = true;
        Pump(100);
    };
    std::thread worker([&] {
        for (const wchar_t* message : {L"one", L"two", L"three"}) {
            Bstr source(L"s"), text(message), data(L"d");
            callbacks->ExternalEvent(source.get(), text.get(), data.get());
        }
    });
    worker.join();
    PumpUntil([&] { return listener->calls.size() >= 3; });
    EXPECT_EQ(listener->texts(), (Texts{L"externalEvent(s, one, d)", L"externalEvent(s, two, d)",
                                        L"externalEvent(s, three, d)"}));
    // A depth of 1 shows the listener was never re-entered, even while the first event pumped.
    EXPECT_EQ(listener->deepest, 1);
    site->done();
}

TEST_F(ServerTest, EveryServiceDrainsTheOneQueueAndQueuedEntriesWaitForOne) {
    ComRef<IAddInSite> site = comSite();
    ComRef<IInnerListener> callbacks;
    ASSERT_EQ(site.query(callbacks), S_OK);
    // Each event comes from its own thread, which is joined before raise returns.
    auto raise = [&](const wchar_t* message) {
        std::thread worker([&] {
            Bstr source(L"s"), text(message), data(L"d");
            callbacks->ExternalEvent(source.get(), text.get(), data.get());
        });
        worker.join();
    };
    // Two services, two timers; the one left still drains.
    auto second = createByProgId<IAddInServiceExObject>(L"Trebanix.AddInServiceEx_1323");
    ASSERT_TRUE(second);
    service.reset();
    raise(L"one");
    PumpUntil([&] { return listener->calls.size() >= 1; });
    EXPECT_EQ(listener->texts(), (Texts{L"externalEvent(s, one, d)"}));

    // With no service left nothing drains: the entry waits, holding its
    // site, until a new service's timer delivers it.
    second.reset();
    raise(L"two");
    // With no service alive, pumping delivers nothing.
    Pump(50);
    EXPECT_EQ(listener->calls.size(), 1u);
    // Only the test's held reference and the queued entry keep the site alive now.
    ComRef<IAddInSite> held = site;
    site.reset();
    // Creating a service again starts delivery of the waiting entry.
    service = createByProgId<IAddInServiceExObject>(L"Trebanix.AddInServiceEx_1323");
    PumpUntil([&] { return listener->calls.size() >= 2; });
    EXPECT_EQ(listener->texts().back(), L"externalEvent(s, two, d)");
    held->done();
}

TEST_F(ServerTest, ComponentCallbacksOnThePageThreadGoStraightToThePage) {
    loadSign();
    ComRef<IAddInSite> site = instance();
    // The registration made at load is cleared, so only this test's calls are counted.
    listener->calls.clear();
    Variant result;
    auto text = ScriptArray::make({std::wstring(L"Готово")});
    ASSERT_EQ(site->call(Bstr(L"ShowInStatusLine").get(), objectValue(text.get()).get(), result.get()),
              S_OK);
    // A callback made on the page thread reaches the listener during the call, without pumping.
    EXPECT_EQ(listener->texts(), (Texts{L"setStatusLine(Готово)"}));

    // The component's timer raises events on this thread while it pumps.
    ASSERT_EQ(site->call(Bstr(L"StartTimer").get(), nullptr, result.put()), S_OK);
    PumpUntil([&] { return listener->calls.size() >= 2; });
    ASSERT_EQ(site->call(Bstr(L"StopTimer").get(), nullptr, result.put()), S_OK);
    ASSERT_GE(listener->calls.size(), 2u);
    // rfind from position 0 tests that the text begins with the prefix; the timer's data varies.
    EXPECT_EQ(listener->calls[1].text.rfind(L"externalEvent(ComponentNative, Timer, ", 0), 0u)
        << listener->calls[1].text;
}

TEST_F(ServerTest, ReleasedSitesAreMatchedByIdentity) {
    loadSign();
    // The first createInstance returns the load-time site, which is dropped at once.
    instance();  // the load-time site, handed out once
    for (int round = 0; round < 3; ++round) {
        ComRef<IAddInSite> site = instance();
        ASSERT_TRUE(site);
        // Each site is held by the test and by the service.
        EXPECT_EQ(refCount(site.get()), 2u);  // ours and the service's
        // releaseObject finds the service's reference by this pointer and drops it.
        ASSERT_EQ(service->releaseObject(site.get()), S_OK);
        EXPECT_EQ(refCount(site.get()), 1u);
    }
    // A null pointer and an object that is no site are both accepted without error.
    EXPECT_EQ(service->releaseObject(nullptr), S_OK);
    EXPECT_EQ(service->releaseObject(listener.get()), S_OK);
}

TEST_F(ServerTest, PageListenerCalls) {
    auto site = createByProgId<ISiteEx>(L"Trebanix.AddInSite");
    ASSERT_TRUE(site);
    // No listener yet: nothing reaches a page.
    EXPECT_EQ(site->registerClassName(L"x"), E_NOINTERFACE);
    Bstr version;
    EXPECT_EQ(site->getVersion(version.put()), E_NOINTERFACE);
    EXPECT_STREQ(version.get(), L"");

    ASSERT_EQ(site->setListener(listener.get()), S_OK);
    EXPECT_EQ(site->addError(1004, L"Pellucore", L"failed", 5), S_OK);
    Variant fortyTwo = numberValue(42);
    EXPECT_EQ(site->writeValue(L"name", fortyTwo.get()), S_OK);
    EXPECT_EQ(site->externalEvent(L"ComponentNative", L"Timer", L"12345"), S_OK);
    EXPECT_EQ(site->resetStatusLine(), S_OK);
    // A null status text reaches the page as an empty string.
    EXPECT_EQ(site->setStatusLine(nullptr), S_OK);
    EXPECT_EQ(listener->texts(),
              (Texts{L"addError(1004:ui2, Pellucore, failed, 5:i4)", L"writeValue(name, 42:i4)",
                     L"externalEvent(ComponentNative, Timer, 12345)", L"resetStatusLine()",
                     L"setStatusLine()"}));

    // The listener returns the values in answers from the named page functions.
    listener->answers[L"getVersion"] = numberValue(8);
    EXPECT_EQ(site->getVersion(version.put()), S_OK);
    EXPECT_STREQ(version.get(), L"8");
    Variant kept = textValue(L"kept");
    EXPECT_EQ(site->readValue(L"name", kept.get()), S_OK);
    // When the page returns nothing, the caller's value is kept.
    EXPECT_EQ(shown(kept), L"kept");  // the page answered nothing
    listener->answers[L"readValue"] = textValue(L"read");
    EXPECT_EQ(site->readValue(L"name", kept.get()), S_OK);
    EXPECT_EQ(shown(kept), L"read");
    listener->answers[L"getObject"] = textValue(L"not an object");
    // getObject accepts only an object as the page's answer.
    EXPECT_EQ(site->getObject(L"x"), E_INVALIDARG);
    listener->answers[L"getObject"] = objectValue(listener.get());
    EXPECT_EQ(site->getObject(L"x"), S_OK);

    // The listener exposes only the names in functions, so removing one makes calls to it fail by
    // name.
    listener->functions.erase(std::find(listener->functions.begin(), listener->functions.end(),
                                        L"registerClassName"));
    EXPECT_EQ(site->registerClassName(L"x"), DISP_E_UNKNOWNNAME);
    // The same listener again changes nothing; none drops it.
    EXPECT_EQ(site->setListener(listener.get()), S_OK);
    EXPECT_EQ(site->setListener(nullptr), S_OK);
    // After setListener(nullptr), page calls fail as they did before any listener was set.
    EXPECT_EQ(site->resetStatusLine(), E_NOINTERFACE);
    // The getObject answer holds a reference to the listener itself, so clearing answers lets
    // TearDown free it.
    listener->answers.clear();
}

TEST_F(ServerTest, PageScriptCannotLoadALibraryOrCreateAClassOfItsChoosing) {
    const std::wstring canary = TestRegistration::besideProgram(CanaryFile);
    // The canary class is registered so that any attempt to create it can be detected.
    TestRegistration::addClass(CanaryProgId, CLSID_Canary, canary);
    // The hidden initialize, with a library path and with a ProgID, by name
    // in any case and by its dispatch identifier, each on a fresh site.
    std::vector<std::vector<Variant>> attempts;
    // One attempt names a library path and the other a ProgID.
    attempts.push_back(
        values(textValue(L"CPellucore"), numberValue(1), numberValue(2), textValue(canary.c_str())));
    attempts.push_back(values(textValue(CanaryProgId), numberValue(1), numberValue(1), textValue(L"")));
    for (auto& args : attempts) {
        // The hidden initialize is refused by name, in either case.
        for (const wchar_t* name : {L"initialize", L"INITIALIZE"}) {
            auto site = createByProgId<IDispatch>(L"Trebanix.AddInSite");
            ASSERT_TRUE(site);
            Variant result;
            EXPECT_EQ(scriptCall(site.get(), name, copies(args), result.get()), DISP_E_UNKNOWNNAME);
        }
        auto site = createByProgId<IDispatch>(L"Trebanix.AddInSite");
        std::vector<VARIANT> reversed;
        for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it->get());
        // Unlike scriptCall, this invokes DISPID 1 directly, without any name lookup.
        DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        Variant result;
        EXPECT_EQ(site->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, result.get(), nullptr,
                               nullptr),
                  DISP_E_MEMBERNOTFOUND);
    }
    // The service's url and kind never choose the library either.
    loadSign();
    // Under every kind, neither the canary's path nor its ProgID as the url changes what loads:
    // each call loads the same component class.
    for (short kind : {1, 2, 3}) {
        Bstr name((L"Other" + std::to_wstring(kind)).c_str()), url(canary.c_str());
        EXPECT_EQ(service->loadAddIn(name.get(), url.get(), kind), S_OK);
        url = Bstr(CanaryProgId);
        EXPECT_EQ(service->loadAddIn(Bstr(L"Again").get(), url.get(), kind), S_OK);
    }
    // "Again" is registered only once, when it is first loaded; later loads under that name add
    // nothing.
    EXPECT_EQ(listener->texts(),
              (Texts{L"registerClassName(Sign.Kalvorine)", L"registerClassName(Other1.Kalvorine)",
                     L"registerClassName(Again.Kalvorine)", L"registerClassName(Other2.Kalvorine)",
                     L"registerClassName(Other3.Kalvorine)"}));
    // The canary has not been loaded by any of these attempts.
    EXPECT_EQ(canaryMark(), L"");

    // The library's own code still reaches initialize through the vtable,
    // and the canary shows when something does load it.
    auto site = createByProgId<IAddInSite>(L"Trebanix.AddInSite");
    Bstr progId(CanaryProgId);
    // Called through the vtable, initialize creates the canary class, even though the call then
    // fails.
    EXPECT_TRUE(FAILED(site->initialize(progId.get(), 1, 1, nullptr)));
    EXPECT_EQ(canaryMark(), L"created");
}

}  // namespace

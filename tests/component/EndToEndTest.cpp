// The real DLL in a host's hands: load, list, create, init, every procedure,
// Version and LoadPicture, Done, destroy, unload, with the host's memory
// balanced and no timer left behind.
#include <gtest/gtest.h>

#include <string>

#include "tests/component/ComponentLibrary.h"
#include "tests/component/TestHost.h"
#include "tests/support/MessagePump.h"

namespace {

using testhost::ComponentLibrary;
using testhost::HostText;
using testhost::InitDone;
using testhost::LanguageExtender;
using testhost::Locale;
using testhost::ParamList;
using testhost::TestHost;
using testsupport::Pump;

// The version text names the build's architecture.
#ifdef _WIN64
constexpr const wchar_t* kVersionText = L"1.3.2.3 x64";
#else
constexpr const wchar_t* kVersionText = L"1.3.2.3 x86";
#endif

// This is the path of the running test executable. It serves below as a "picture" file whose first
// bytes are known.
std::wstring OwnPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

TEST(EndToEnd, HostDrivesTheLibraryFromLoadToUnload) {
    TestHost host;
    ComponentLibrary library;
    ASSERT_TRUE(library.loaded());
    ASSERT_NE(library.GetClassNames, nullptr);
    ASSERT_NE(library.GetClassObject, nullptr);
    ASSERT_NE(library.DestroyObject, nullptr);
    ASSERT_NE(library.SetPlatformCapabilities, nullptr);

    const WCHAR_T* names = library.GetClassNames();
    EXPECT_EQ(HostText(names), L"CPellucore");
    // Calling it again returns the same pointer, so the names buffer is kept by the library and
    // not built anew for each call.
    EXPECT_EQ(library.GetClassNames(), names);

    IComponentBase* object = nullptr;
    // GetClassObject returns nonzero when it creates an object. The next call, with *object
    // already set, returns 0 and leaves the pointer alone.
    ASSERT_NE(library.GetClassObject(L"CPellucore", &object), 0);
    ASSERT_NE(object, nullptr);
    IComponentBase* const made = object;
    EXPECT_EQ(library.GetClassObject(L"CPellucore", &object), 0);  // already set: nothing made
    EXPECT_EQ(object, made);
    // The capability level set here lets procedure 6 put its question to the host below.
    // CapabilitiesStartBelowOne shows that no question is asked without it.
    EXPECT_EQ(library.SetPlatformCapabilities(1), 1);

    IInitDoneBase* life = InitDone(object);
    ILanguageExtenderBase* members = LanguageExtender(object);
    ASSERT_TRUE(life->Init(host.connection()));
    ASSERT_TRUE(life->setMemManager(host.memoryManager()));
    EXPECT_EQ(life->GetInfo(), 2000);
    WCHAR_T* extension = nullptr;
    ASSERT_TRUE(members->RegisterExtensionAs(&extension));
    EXPECT_EQ(HostText(extension), L"Kalvorine");
    // The component allocated the extension name through the host's memory manager, so the host
    // must free it. Otherwise the live-block check at the end fails.
    host.release(extension);
    Locale(object)->SetLocale(L"C");

    // Procedures 0..4 and 6.
    EXPECT_TRUE(members->CallAsProc(0, nullptr, 0));
    EXPECT_TRUE(members->CallAsProc(1, nullptr, 0));
    EXPECT_TRUE(members->CallAsProc(2, nullptr, 0));  // no text: returns at once
    EXPECT_TRUE(members->CallAsProc(3, nullptr, 0));
    // A loaded machine may deliver the first timer message late.
    for (int i = 0; i < 40 && host.events.empty(); ++i) Pump(250);
    // Procedure 3 started the timer whose messages land in host.events. The loop above pumps for
    // up to 40 × 250 ms until the first one arrives.
    EXPECT_TRUE(members->CallAsProc(4, nullptr, 0));
    EXPECT_FALSE(host.events.empty());
    EXPECT_TRUE(members->CallAsProc(6, nullptr, 0));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.alerts, std::vector<HostText>{L"OK"});

    tVariant result{};
    // The function number is looked up by name instead of being hard-coded.
    ASSERT_TRUE(members->CallAsFunc(members->FindMethod(L"Version"), &result, nullptr, 0));
    ASSERT_EQ(result.vt, VTYPE_PWSTR);
    EXPECT_EQ(result.wstrLen, 11u);
    EXPECT_EQ(host.blockSize(result.pwstrVal), 22u);
    EXPECT_EQ(testhost::WideText(result), kVersionText);
    host.release(result);

    ParamList picture;
    picture.addPwstr(OwnPath());
    ASSERT_TRUE(members->CallAsFunc(members->FindMethod(L"ЗагрузитьКартинку"), &result,
                                    picture.data(), picture.size()));
    ASSERT_EQ(result.vt, VTYPE_BLOB);
    // A Windows executable starts with "MZ", so the blob holds the raw bytes of the file.
    EXPECT_EQ(testhost::NarrowText(result).substr(0, 2), "MZ");
    host.release(result);

    // A timer still running at Done must not outlive the object or the library.
    EXPECT_TRUE(members->CallAsProc(3, nullptr, 0));
    life->Done();
    // This takes a snapshot after Done. After destroy, unload and a 250 ms pump, the count must
    // not have grown, which shows no timer message came in.
    const std::size_t events = host.events.size();
    EXPECT_EQ(library.DestroyObject(&object), 0);
    EXPECT_EQ(object, nullptr);
    // The first destroy set the pointer to null, and destroying a null object gives -1.
    EXPECT_EQ(library.DestroyObject(&object), -1);
    EXPECT_TRUE(library.unload());
    Pump(250);
    EXPECT_EQ(host.events.size(), events);

    // The host's memory must be balanced: every block freed through its manager, none freed from
    // outside it, and no destructor calls.
    EXPECT_EQ(host.liveBlocks(), 0u);
    EXPECT_EQ(host.allocations(), host.frees());
    EXPECT_EQ(host.foreignFrees(), 0u);
    EXPECT_EQ(host.destructorCalls, 0u);
}

// The capability level belongs to the library, while the enabled state belongs to each object.
TEST(EndToEnd, ObjectsAreIndependentAndCapabilitiesShared) {
    TestHost host;
    ComponentLibrary library;
    IComponentBase* first = library.create();
    IComponentBase* second = library.create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    for (IComponentBase* object : {first, second}) {
        InitDone(object)->Init(host.connection());
        InitDone(object)->setMemManager(host.memoryManager());
    }
    LanguageExtender(first)->CallAsProc(0, nullptr, 0);  // Enable the first only
    tVariant value{};
    ASSERT_TRUE(LanguageExtender(second)->GetPropVal(0, &value));
    // Enabling the first object leaves property 0 of the second false.
    EXPECT_FALSE(value.bVal);

    // The second object was made before this call and still sees the new level.
    library.SetPlatformCapabilities(1);  // seen by objects made before it, too
    EXPECT_TRUE(LanguageExtender(second)->CallAsProc(6, nullptr, 0));
    EXPECT_EQ(host.questions.size(), 1u);

    for (IComponentBase* object : {first, second}) InitDone(object)->Done();
    EXPECT_EQ(library.destroy(first), 0);
    EXPECT_EQ(library.destroy(second), 0);
    EXPECT_EQ(host.liveBlocks(), 0u);
}

// Without any SetPlatformCapabilities call, procedure 6 still succeeds but asks the host nothing.
TEST(EndToEnd, CapabilitiesStartBelowOne) {
    TestHost host;
    ComponentLibrary library;
    IComponentBase* object = library.create();
    ASSERT_NE(object, nullptr);
    InitDone(object)->Init(host.connection());
    EXPECT_TRUE(LanguageExtender(object)->CallAsProc(6, nullptr, 0));
    EXPECT_TRUE(host.questions.empty());
    InitDone(object)->Done();
    library.destroy(object);
}

}  // namespace

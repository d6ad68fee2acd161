// The device readings on the real Windows APIs, as Wine answers them.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <cpuid.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "component/ActiveSetupVersions.h"
#include "component/ComOwners.h"
#include "component/CurrentIpMac.h"
#include "component/DevicePrint.h"
#include "component/RegistryActiveSetupKey.h"
#include "component/WinOwners.h"
#include "component/WmiPcParameters.h"
#include "tests/component/LoopbackListener.h"

namespace {

// Starts Winsock for each test's lifetime through the scope member; the IP and device print tests
// derive from it.
class Sockets : public ::testing::Test {
protected:
    win::SocketsScope sockets_;
};

// ---------------------------------------------------------------- IP and MAC

using CurrentIpAndMac = Sockets;

TEST_F(CurrentIpAndMac, LoopbackProbeGivesTheLoopbackAddress) {
    const device::IpMacReading reading = device::ReadCurrentIpAndMac("127.0.0.1");
    EXPECT_EQ(reading.result, 0);
    EXPECT_EQ(reading.ip, "127.0.0.1");
    // No ARP answer for loopback (and Wine answers none at all): the zeroed bytes.
    EXPECT_EQ(reading.mac, "00-00-00-00-00-00");
}

// Each address of the machine's own adapters routes to itself. Inside a
// namespace with only loopback there are none, and nothing is checked: the
// test says so as a skip.
TEST_F(CurrentIpAndMac, AnAdapterAddressRoutesToItself) {
    // Two-call sizing: the first call with no buffer returns ERROR_BUFFER_OVERFLOW and sets size;
    // if the second call still fails the buffer is cleared, so the walk below sees no adapter.
    ULONG size = 0;
    std::vector<unsigned char> buffer;
    if (::GetAdaptersInfo(nullptr, &size) == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size);
        if (::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size) != NO_ERROR) buffer.clear();
    }
    std::vector<std::string> addresses;
    // An empty buffer starts the walk at null, so no adapter is read.
    const auto* adapter = buffer.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
    for (; adapter; adapter = adapter->Next) {
        const std::string ip = adapter->IpAddressList.IpAddress.String;
        if (!ip.empty() && ip != "0.0.0.0") addresses.push_back(ip);
    }
    if (addresses.empty()) GTEST_SKIP() << "no adapter with an IPv4 address here";
    for (const std::string& ip : addresses) {
        // Probing one of the machine's own addresses must choose that same address as the local
        // end.
        const device::IpMacReading reading = device::ReadCurrentIpAndMac(ip);
        EXPECT_EQ(reading.result, 0) << ip;
        EXPECT_EQ(reading.ip, ip);
        ASSERT_TRUE(reading.mac.has_value());
        // 17 characters: six bytes as two hex digits each, with five separators.
        EXPECT_EQ(reading.mac->size(), 17u);
    }
}

// Each case pairs a probe with a predicate over the socket errors it may give; every case must
// leave ip and mac empty.
TEST_F(CurrentIpAndMac, AFailedStepGivesItsSocketErrorAndNoOutput) {
    const struct {
        const char* probe;
        // A plain function pointer, to which the captureless lambdas below convert.
        bool (*expected)(int);
    } cases[] = {
        // connect: no route, or broadcast not allowed (no packet is sent either way)
        {"255.255.255.255", [](int e) { return e == WSAEACCES || e == WSAENETUNREACH || e == WSAEHOSTUNREACH; }},
        // the address text itself
        {"not-an-address", [](int e) { return e == WSAEINVAL; }},
    };
    for (const auto& c : cases) {
        const device::IpMacReading reading = device::ReadCurrentIpAndMac(c.probe);
        EXPECT_TRUE(c.expected(reading.result)) << c.probe << ": " << reading.result;
        EXPECT_FALSE(reading.ip.has_value()) << c.probe;
        EXPECT_FALSE(reading.mac.has_value()) << c.probe;
    }
}

// ---------------------------------------------------------------- WMI

std::string ProcessorIdFromCpuid() {
    // CPUID leaf 1: EAX holds the processor signature and EDX the feature bits.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    char text[17];
    // EDX first, then EAX, each as eight upper-case hex digits: 16 characters plus the NUL fill
    // the 17-byte buffer.
    std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
    return text;
}

// Checks one reading against what Wine gives: S_OK, all four texts present, a 36-character UUID, a
// processor id equal to the CPUID text and non-empty serials.
void ExpectWineValues(const device::PcParametersReading& reading) {
    EXPECT_EQ(reading.result, S_OK);
    ASSERT_TRUE(reading.uuid && reading.processorId && reading.biosSerial && reading.diskSerial);
    EXPECT_EQ(reading.uuid->size(), 36u);
    const std::wstring id = *reading.processorId;
    // The wide id is narrowed unit by unit before comparing with the ASCII CPUID text.
    EXPECT_EQ(std::string(id.begin(), id.end()), ProcessorIdFromCpuid());
    EXPECT_FALSE(reading.biosSerial->empty());
    EXPECT_FALSE(reading.diskSerial->empty());
    for (char c : *reading.diskSerial) {
        const auto b = static_cast<unsigned char>(c);
        // Each disk serial byte must be a tab, line feed, carriage return or within 32..127.
        EXPECT_TRUE(b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 127)) << int(b);
    }
}

// What a fresh thread's COM state is after `work`, initialised first with
// `before` (nothing when absent): S_OK from a new single-threaded
// initialisation means nothing was left behind.
template <typename Work>
HRESULT StateAfter(std::optional<DWORD> before, Work work) {
    // Keeps E_UNEXPECTED only if the thread never reached its check.
    HRESULT after = E_UNEXPECTED;
    std::thread([&] {
        // With no before, E_FAIL marks that the thread did not initialise COM itself, so the last
        // line undoes nothing.
        const HRESULT mine = before ? ::CoInitializeEx(nullptr, *before) : E_FAIL;
        work();
        // After work, an apartment-threaded initialisation answers S_OK if COM is off on the
        // thread, S_FALSE if an apartment-threaded one is still active, and RPC_E_CHANGED_MODE if
        // a multithreaded one is.
        after = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Each successful initialisation, S_FALSE included, is balanced by one CoUninitialize, so
        // the thread leaves COM as it found it.
        if (SUCCEEDED(after)) ::CoUninitialize();
        if (SUCCEEDED(mine)) ::CoUninitialize();
    }).join();
    return after;
}

// Runs the read on a fresh thread three times with different COM states found, and checks the
// state left behind each time.
TEST(ReadPcParameters, WineAnswersEveryQueryAndComIsLeftAsFound) {
    // A thread without COM: initialised for the call, uninitialised after.
    EXPECT_EQ(StateAfter(std::nullopt, [] { ExpectWineValues(device::ReadPcParameters()); }), S_OK);
    // A single-threaded apartment stays one (the call works in it as it is).
    EXPECT_EQ(StateAfter(COINIT_APARTMENTTHREADED, [] { ExpectWineValues(device::ReadPcParameters()); }), S_FALSE);
    // A multithreaded one keeps its own initialisation.
    EXPECT_EQ(StateAfter(COINIT_MULTITHREADED, [] { ExpectWineValues(device::ReadPcParameters()); }),
              RPC_E_CHANGED_MODE);
}

// Minimal WMI objects: a class object with fixed properties, and an
// enumerator over them that can fail at a given position. Both count their
// references so a leak shows.
struct RefCounts {
    // Number of FakeObject instances alive; zero after a case means every reference was released.
    int live = 0;
};

// Holds named VARIANT properties and answers Get by copying them; every other method returns
// E_NOTIMPL.
class FakeObject final : public IWbemClassObject {
public:
    // Takes ownership of the VARIANTs; the destructor clears them.
    FakeObject(RefCounts& counts, std::vector<std::pair<std::wstring, VARIANT>> properties)
        : counts_(counts), properties_(std::move(properties)) {
        ++counts_.live;
    }
    virtual ~FakeObject() {
        for (auto& p : properties_) ::VariantClear(&p.second);
        --counts_.live;
    }
    // No interface is offered, and *out is set to null as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // Deletes itself at zero; refs_ starts at 1, the reference the enumerator holds until it hands
    // the object out.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // Matches names exactly, case included; VariantCopy gives the caller its own copy to clear,
    // and an unknown name gives WBEM_E_NOT_FOUND.
    HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE*, LONG*) override {
        for (auto& p : properties_) {
            if (p.first == name) return ::VariantCopy(value, &p.second);
        }
        return WBEM_E_NOT_FOUND;
    }
    // Nothing else is used.
    HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Put(LPCWSTR, LONG, VARIANT*, CIMTYPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Next(LONG, BSTR*, VARIANT*, CIMTYPE*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndEnumeration() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR, LONG, IWbemClassObject**, IWbemClassObject**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }

private:
    RefCounts& counts_;
    ULONG refs_ = 1;
    std::vector<std::pair<std::wstring, VARIANT>> properties_;
};

// Hands out its objects one per call, failing with the given code when the position reaches
// failAt.
class FakeEnumerator final : public IEnumWbemClassObject {
public:
    // Takes over the single reference of each object; a failAt past the end, such as 99 below,
    // never fails.
    FakeEnumerator(std::vector<FakeObject*> objects, std::size_t failAt, HRESULT failure)
        : objects_(std::move(objects)), failAt_(failAt), failure_(failure) {}
    // Releases only the objects never handed out; those before next_ belong to the caller.
    virtual ~FakeEnumerator() {
        for (std::size_t i = next_; i < objects_.size(); ++i) objects_[i]->Release();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts because the enumerator lives on the test's stack and must never delete itself.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }  // owned by the test
    HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG count, IWbemClassObject** out, ULONG* returned) override {
        // The reader must ask for one object per call with an infinite timeout.
        EXPECT_EQ(timeout, static_cast<LONG>(WBEM_INFINITE));
        EXPECT_EQ(count, 1u);
        *returned = 0;
        // The failure check comes before the end check, so a failAt equal to the object count
        // fails instead of ending.
        if (next_ == failAt_) return failure_;
        if (next_ == objects_.size()) return WBEM_S_FALSE;
        *out = objects_[next_++];  // the reference passes to the caller
        *returned = 1;
        return WBEM_S_NO_ERROR;
    }
    HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG) override { return E_NOTIMPL; }

private:
    std::vector<FakeObject*> objects_;
    std::size_t next_ = 0;
    std::size_t failAt_;
    HRESULT failure_;
};

// Each helper builds a VARIANT that a FakeObject takes over; Text allocates a BSTR, freed by the
// object's VariantClear.
VARIANT Text(const wchar_t* text) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocString(text);
    return v;
}
VARIANT Null() {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_NULL;
    return v;
}
VARIANT Number(LONG n) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

TEST(ReadLastPropertyText, KeepsTheLastQualifyingObjectAndReleasesEveryOne) {
    const wchar_t* disk0 = L"\\\\.\\PHYSICALDRIVE0";
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<std::wstring, VARIANT>>> objects;
        // When set, only objects whose Tag equals this text exactly, case included, qualify; null
        // lets every object qualify.
        const wchar_t* tag;
        std::size_t failAt;
        HRESULT expected;
        std::optional<std::wstring> value;
    };
    const HRESULT kBroken = static_cast<HRESULT>(0x80041001);  // WBEM_E_FAILED
    // A Null value reads as "None", a number as its text; no object leaves the value empty with
    // S_OK; a missing property returns WBEM_E_NOT_FOUND. In "failure after one" failAt is 1: the
    // first Next gives AAAA, the second returns kBroken, so the result is kBroken and the value
    // stays AAAA.
    Case cases[] = {
        {"two processors: the last", {{{L"ProcessorId", Text(L"AAAA")}}, {{L"ProcessorId", Text(L"BBBB")}}}, nullptr,
         99, S_OK, L"BBBB"},
        {"no value", {{{L"ProcessorId", Null()}}}, nullptr, 99, S_OK, L"None"},
        {"a number as text", {{{L"ProcessorId", Number(7)}}}, nullptr, 99, S_OK, L"7"},
        {"no object", {}, nullptr, 99, S_OK, std::nullopt},
        {"missing property", {{{L"Other", Text(L"x")}}}, nullptr, 99, static_cast<HRESULT>(WBEM_E_NOT_FOUND),
         std::nullopt},
        {"failure after one", {{{L"ProcessorId", Text(L"AAAA")}}, {{L"ProcessorId", Text(L"BBBB")}}}, nullptr, 1,
         kBroken, L"AAAA"},
        {"tag must match exactly",
         {{{L"Tag", Text(disk0)}, {L"ProcessorId", Text(L"D0")}},
          {{L"Tag", Text(L"\\\\.\\PHYSICALDRIVE01")}, {L"ProcessorId", Text(L"D01")}},
          {{L"Tag", Text(L"\\\\.\\physicaldrive0")}, {L"ProcessorId", Text(L"d0")}}},
         disk0, 99, S_OK, L"D0"},
        {"no tag matches", {{{L"Tag", Text(L"\\\\.\\PHYSICALDRIVE1")}, {L"ProcessorId", Text(L"D1")}}}, disk0, 99, S_OK,
         std::nullopt},
    };
    for (Case& c : cases) {
        RefCounts counts;
        {
            std::vector<FakeObject*> objects;
            // Properties are moved out of the case into each object, so each case runs only once.
            for (auto& properties : c.objects) objects.push_back(new FakeObject(counts, std::move(properties)));
            FakeEnumerator enumerator(std::move(objects), c.failAt, kBroken);
            std::optional<std::wstring> value;
            EXPECT_EQ(device::ReadLastPropertyText(&enumerator, L"ProcessorId", c.tag, value), c.expected) << c.name;
            EXPECT_EQ(value, c.value) << c.name;
        }
        // The enumerator is gone after the inner block, so zero here means the reader released
        // every object it got and the enumerator the rest.
        EXPECT_EQ(counts.live, 0) << c.name;
    }
}

// ---------------------------------------------------------------- device print

// A test key of the current user in place of the Active Setup key.
class TestRegistryKey {
public:
    TestRegistryKey() {
        // The process id keeps concurrent runs apart; the key lives under the current user.
        path_ = "Software\\PellucoreTest\\ActiveSetup" + std::to_string(::GetCurrentProcessId());
        ::RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(),
                          nullptr);
    }
    ~TestRegistryKey() {
        key_.reset();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    }
    // A null version creates the subkey without a Version value.
    void Add(const char* subkey, const std::string* version) {
        win::UniqueRegKey sub;
        ::RegCreateKeyExA(key_.get(), subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, sub.put(), nullptr);
        if (version) {
            ::RegSetValueExA(sub.get(), "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version->c_str()),
                             static_cast<DWORD>(version->size() + 1));
        }
    }
    HKEY get() const { return key_.get(); }

private:
    std::string path_;
    win::UniqueRegKey key_;
};

// Of five subkeys only abk and wfd appear: the unknown GUID, iee without a version and swf with a
// 64-character version are left out, while the lower-case GUID still matches. "{73fa" sorts before
// "{7790", so wfd comes first.
TEST(RegistryActiveSetupKey, ListsKnownComponentsAsTheRegistryEnumeratesThem) {
    TestRegistryKey key;
    ASSERT_NE(key.get(), nullptr);
    const std::string one = "1,0", six = "6,0", other = "9", tooLong(64, '5');
    key.Add("{7790769C-0471-11D2-AF11-00C04FA35D02}", &one);   // abk
    key.Add("{73fa19d0-2d75-11d2-995d-00c04f98bbc9}", &six);   // wfd, lower case
    key.Add("{44BBA855-CC51-11CF-AAFA-00AA00B6015F}", &other); // not in the table
    key.Add("{DE5AED00-A4BF-11D1-9948-00C04F98BBC9}", nullptr);  // iee without a version
    key.Add("{D27CDB6E-AE6D-11CF-96B8-444553540000}", &tooLong); // swf, 65 bytes with its NUL
    device::RegistryActiveSetupKey reader(key.get());
    // The registry enumerates subkeys by name.
    EXPECT_EQ(device::ReadActiveSetupVersions(reader), "wfd=6,0|abk=1,0");
}

TEST(RegistryActiveSetupKey, AKeyThatCannotBeReadIsRaised) {
    // A null key cannot be read, and the reader raises ActiveSetupKeyError instead of returning
    // text.
    device::RegistryActiveSetupKey reader(nullptr);
    EXPECT_THROW(device::ReadActiveSetupVersions(reader), device::ActiveSetupKeyError);
}

void SetZone(const char* tz) {
    // _tzset makes the C runtime read the new TZ value.
    _putenv_s("TZ", tz);
    _tzset();
}

class DevicePrint : public Sockets {
protected:
    // GetDC(nullptr) gives the screen DC, owned and released by screen_; the list reader counts
    // its calls and returns list_ as each test sets it.
    void SetUp() override {
        screen_.reset(::GetDC(nullptr));
        inputs_.desktop = ::GetDesktopWindow();
        inputs_.screen = screen_.get();
        inputs_.readActiveSetupList = [this] {
            ++listReads_;
            return list_;
        };
    }
    // Resets the zone so later tests do not inherit a changed one.
    void TearDown() override { SetZone("UTC0"); }

    win::UniqueScreenDc screen_;
    device::DevicePrintInputs inputs_;
    // By default a list with one component and code 0.
    device::ActiveSetupListReading list_{std::string("abk=1,0"), 0};
    int listReads_ = 0;
};

// Digits only and not "0", so empty text, negatives and zero fail.
bool IsPositiveNumber(const std::optional<std::string>& text) {
    return text && !text->empty() && text->find_first_not_of("0123456789") == std::string::npos && *text != "0";
}

// Two or three lower-case ASCII letters.
bool IsLanguageName(const std::optional<std::string>& text) {
    return text && text->size() >= 2 && text->size() <= 3 &&
           text->find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
}

TEST_F(DevicePrint, AllFourteenFromAReachableSite) {
    testing_support::LoopbackListener site;
    inputs_.reachabilityUrl = site.url();
    // IST-5:30 is five and a half hours east of UTC; output 8 reads "5", so the half hour does not
    // show.
    SetZone("IST-5:30");
    const device::DevicePrintReading reading = device::ReadDevicePrint(inputs_);
    const auto& out = reading.outputs;
    EXPECT_EQ(reading.result, 0);
    EXPECT_EQ(out[0], "Win64");
    EXPECT_EQ(out[1], "x64");
    for (int i = 2; i <= 7; ++i) EXPECT_TRUE(IsPositiveNumber(out[i])) << i << ": " << out[i].value_or("-");
    EXPECT_EQ(out[8], "5");
    EXPECT_EQ(out[9], "abk=1,0");
    EXPECT_EQ(out[10], "TRUE");
    EXPECT_TRUE(out[11] == "TRUE" || out[11] == "FALSE");
    EXPECT_TRUE(IsLanguageName(out[12])) << out[12].value_or("-");
    EXPECT_TRUE(IsLanguageName(out[13])) << out[13].value_or("-");
    // The list is read once per print.
    EXPECT_EQ(listReads_, 1);
}

TEST_F(DevicePrint, ZoneWestOfUtcIsNegative) {
    testing_support::LoopbackListener closed(false);
    inputs_.reachabilityUrl = closed.url();
    // HST10 is ten hours west of UTC, giving "-10".
    SetZone("HST10");
    EXPECT_EQ(device::ReadDevicePrint(inputs_).outputs[8], "-10");
}

TEST_F(DevicePrint, AClosedPortIsNotReachable) {
    testing_support::LoopbackListener closed(false);
    inputs_.reachabilityUrl = closed.url();
    const device::DevicePrintReading reading = device::ReadDevicePrint(inputs_);
    EXPECT_EQ(reading.result, 0);
    EXPECT_EQ(reading.outputs[10], "FALSE");
    // Output 13 is still produced when the site cannot be reached.
    EXPECT_TRUE(reading.outputs[13].has_value());
}

// A list reading without text leaves output 9 empty, passes its code to the result and still fills
// outputs 10 to 13.
TEST_F(DevicePrint, AFailedListGoesOnWithTheRest) {
    testing_support::LoopbackListener closed(false);
    inputs_.reachabilityUrl = closed.url();
    const struct {
        device::ActiveSetupListReading list;
        int result;
    } cases[] = {
        {{std::nullopt, 0}, 0},  // a message box was shown
        {{std::nullopt, 49}, 49},  // an int code the region caught
    };
    for (const auto& c : cases) {
        list_ = c.list;
        const device::DevicePrintReading reading = device::ReadDevicePrint(inputs_);
        EXPECT_EQ(reading.result, c.result);
        EXPECT_FALSE(reading.outputs[9].has_value());
        for (int i = 10; i < 14; ++i) EXPECT_TRUE(reading.outputs[i].has_value()) << i;
    }
}

// Each case removes one input; outputs before the failing step stay written and the rest stay
// empty.
TEST_F(DevicePrint, AFailedStepEndsThePrintWithItsError) {
    testing_support::LoopbackListener closed(false);
    inputs_.reachabilityUrl = closed.url();
    const struct {
        const char* name;
        HWND desktop;
        bool screen;
        int result;
        int written;  // outputs 0..written-1 are there, the rest not
    } cases[] = {
        {"no desktop window", nullptr, true, ERROR_INVALID_WINDOW_HANDLE, 7},
        // A step that fails without a last-error still fails.
        {"no screen", ::GetDesktopWindow(), false, 700, 2},
    };
    for (const auto& c : cases) {
        inputs_.desktop = c.desktop;
        inputs_.screen = c.screen ? screen_.get() : nullptr;
        ::SetLastError(0);
        const device::DevicePrintReading reading = device::ReadDevicePrint(inputs_);
        EXPECT_EQ(reading.result, c.result) << c.name;
        for (int i = 0; i < device::kDevicePrintCount; ++i) {
            // With no desktop window outputs 0 to 6 are written, so the desktop is first needed at
            // output 7; with no screen only 0 and 1, so the screen is needed from output 2.
            EXPECT_EQ(reading.outputs[i].has_value(), i < c.written) << c.name << " output " << i;
        }
    }
    // Both failures come before output 9, so the list is never read.
    EXPECT_EQ(listReads_, 0);
}

}  // namespace

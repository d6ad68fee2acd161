// Calls the DLL the way code built by the platform's compiler does, through
// tables of function pointers laid out by hand: one destructor slot per
// table, the three component parts one pointer apart, the message-box and
// platform-information parts one pointer before the address GetInterface
// hands out. Deliberately shares no header with the component, so a layout
// fault in the component's declarations cannot hide here.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/MessagePump.h"

namespace {

// x86: every operation __stdcall (arguments on the stack, the callee pops
// them, the object first); the destructor entry thiscall (the object in ECX,
// the flags on the stack, popped by the callee). x86_64 has one convention.
#ifdef _WIN64
#define SLOT_CALL
#define DESTROY_CALL
constexpr const wchar_t* kLibrary = L"Pellucore64.dll";
constexpr const wchar_t* kVersionText = L"1.3.2.3 x64";
#else
#define SLOT_CALL __stdcall
#define DESTROY_CALL __attribute__((thiscall))
constexpr const wchar_t* kLibrary = L"Pellucore.dll";
constexpr const wchar_t* kVersionText = L"1.3.2.3 x86";
#endif

using Text = std::wstring;

// The 48-byte value record, read at its fixed offsets.
struct alignas(8) Value {
    unsigned char bytes[48];

    Value() { std::memset(bytes, 0, sizeof bytes); }
    std::uint16_t vt() const { return Read<std::uint16_t>(44); }
    void setVt(std::uint16_t vt) { Write(44, vt); }
    bool boolean() const { return bytes[0] != 0; }
    void setBoolean(bool b) { bytes[0] = b ? 1 : 0; }
    void* pointer() const { return Read<void*>(0); }
    void setPointer(const void* p) { Write(0, p); }
    std::uint32_t length() const { return Read<std::uint32_t>(sizeof(void*)); }
    void setLength(std::uint32_t n) { Write(sizeof(void*), n); }

private:
    template <typename T>
    T Read(std::size_t at) const {
        T v;
        std::memcpy(&v, bytes + at, sizeof v);
        return v;
    }
    template <typename T>
    void Write(std::size_t at, T v) {
        std::memcpy(bytes + at, &v, sizeof v);
    }
};
static_assert(sizeof(Value) == 48, "the record is 48 bytes");

constexpr std::uint16_t kEmpty = 0, kI4 = 3, kPstr = 8, kBool = 11, kPwstr = 22;

// ---- host side, by hand

struct HostRecord {
    std::map<void*, unsigned long> live;
    std::size_t allocations = 0;
    std::vector<Text> events;
    std::vector<Text> questions;
    std::vector<Text> alerts;
    std::vector<std::uint32_t> errors;
    Text version = L"8.3.22.1709";
};
HostRecord* record = nullptr;

// An object is a pointer to its table; GetInterface's answer is one pointer
// past the start of the message-box or platform-information part.
struct Part {
    void* const* table;
};

void* DESTROY_CALL HostDestroy(void* self, unsigned) { return self; }
bool SLOT_CALL AddError(void*, unsigned short, const wchar_t*, const wchar_t*, long scode) {
    record->errors.push_back(static_cast<std::uint32_t>(scode));
    return true;
}
bool SLOT_CALL Read(void*, wchar_t*, Value*, long*, wchar_t**) { return false; }
bool SLOT_CALL Write(void*, wchar_t*, Value*) { return false; }
bool SLOT_CALL RegisterProfileAs(void*, wchar_t*) { return false; }
bool SLOT_CALL SetEventBufferDepth(void*, long) { return false; }
long SLOT_CALL GetEventBufferDepth(void*) { return 0; }
bool SLOT_CALL ExternalEvent(void*, wchar_t* source, wchar_t* message, wchar_t* data) {
    record->events.push_back(Text(source) + L"|" + message + L"|" + data);
    return true;
}
void SLOT_CALL CleanEventBuffer(void*) {}
bool SLOT_CALL SetStatusLine(void*, wchar_t*) { return true; }
void SLOT_CALL ResetStatusLine(void*) {}

bool SLOT_CALL Confirm(void*, const wchar_t* question, Value* answer) {
    record->questions.push_back(question);
    answer->setBoolean(true);
    answer->setVt(kBool);
    return true;
}
bool SLOT_CALL Alert(void*, const wchar_t* text) {
    record->alerts.push_back(text);
    return true;
}
void* const kMessageBoxTable[] = {reinterpret_cast<void*>(Confirm), reinterpret_cast<void*>(Alert)};

struct InfoRecord {
    const wchar_t* appVersion;
    const wchar_t* userAgent;
    std::int32_t application;
} info;
const InfoRecord* SLOT_CALL GetPlatformInfo(void*) {
    info = {record->version.c_str(), L"hand-made", 2};
    return &info;
}
void* const kPlatformInfoTable[] = {reinterpret_cast<void*>(GetPlatformInfo)};

// Each part followed by its empty base, whose address is what GetInterface gives.
struct PartWithBase {
    Part part;
    char base;
};
PartWithBase messageBox{{kMessageBoxTable}, 0};
PartWithBase platformInfo{{kPlatformInfoTable}, 0};

void* SLOT_CALL GetInterface(void*, int kind) {
    if (kind == 0) return reinterpret_cast<char*>(&messageBox) + sizeof(void*);
    if (kind == 1) return reinterpret_cast<char*>(&platformInfo) + sizeof(void*);
    return nullptr;
}

void* const kConnectionTable[] = {
    reinterpret_cast<void*>(HostDestroy),         reinterpret_cast<void*>(AddError),
    reinterpret_cast<void*>(Read),                reinterpret_cast<void*>(Write),
    reinterpret_cast<void*>(RegisterProfileAs),   reinterpret_cast<void*>(SetEventBufferDepth),
    reinterpret_cast<void*>(GetEventBufferDepth), reinterpret_cast<void*>(ExternalEvent),
    reinterpret_cast<void*>(CleanEventBuffer),    reinterpret_cast<void*>(SetStatusLine),
    reinterpret_cast<void*>(ResetStatusLine),     reinterpret_cast<void*>(GetInterface),
};

bool SLOT_CALL AllocMemory(void*, void** block, unsigned long size) {
    *block = std::malloc(size);
    record->live[*block] = size;
    ++record->allocations;
    return *block != nullptr;
}
void SLOT_CALL FreeMemory(void*, void** block) {
    record->live.erase(*block);
    std::free(*block);
}
void* const kMemoryTable[] = {reinterpret_cast<void*>(HostDestroy),
                              reinterpret_cast<void*>(AllocMemory),
                              reinterpret_cast<void*>(FreeMemory)};

void Release(void* block) { FreeMemory(nullptr, &block); }

// ---- component side, by hand

// Slot `index` of the part `partIndex` pointers into the object.
template <typename Fn>
Fn Slot(void* object, int partIndex, int index) {
    void* part = static_cast<char*>(object) + partIndex * sizeof(void*);
    void* const* table = *static_cast<void* const**>(part);
    return reinterpret_cast<Fn>(table[index]);
}
void* PartOf(void* object, int partIndex) {
    return static_cast<char*>(object) + partIndex * sizeof(void*);
}

using DestroyFn = void*(DESTROY_CALL*)(void*, unsigned);
using InitFn = bool(SLOT_CALL*)(void*, void*);
using LongFn = long(SLOT_CALL*)(void*);
using VoidFn = void(SLOT_CALL*)(void*);
using RegisterFn = bool(SLOT_CALL*)(void*, wchar_t**);
using FindFn = long(SLOT_CALL*)(void*, const wchar_t*);
using NameFn = const wchar_t*(SLOT_CALL*)(void*, long, long);
using PropValFn = bool(SLOT_CALL*)(void*, long, Value*);
using NumberBoolFn = bool(SLOT_CALL*)(void*, long);
using NumberLongFn = long(SLOT_CALL*)(void*, long);
using DefValueFn = bool(SLOT_CALL*)(void*, long, long, Value*);
using ProcFn = bool(SLOT_CALL*)(void*, long, Value*, long);
using FuncFn = bool(SLOT_CALL*)(void*, long, Value*, Value*, long);
using LocaleFn = void(SLOT_CALL*)(void*, const wchar_t*);

Text TakeText(const wchar_t* text) {
    Text copy = text == nullptr ? L"<null>" : text;
    if (text != nullptr) Release(const_cast<wchar_t*>(text));
    return copy;
}

using testsupport::Pump;

TEST(VtableLayout, HandMadeHostDrivesEverySlot) {
    HostRecord host;
    record = &host;
    Part connection{kConnectionTable};
    Part memory{kMemoryTable};

    HMODULE library = LoadLibraryW(kLibrary);
    ASSERT_NE(library, nullptr);
    auto getClassObject = reinterpret_cast<long (*)(const wchar_t*, void**)>(
        reinterpret_cast<void*>(GetProcAddress(library, "GetClassObject")));
    auto setCapabilities = reinterpret_cast<int (*)(int)>(
        reinterpret_cast<void*>(GetProcAddress(library, "SetPlatformCapabilities")));
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(setCapabilities, nullptr);
    void* object = nullptr;
    ASSERT_NE(getClassObject(L"CPellucore", &object), 0);
    setCapabilities(1);

    // IInitDoneBase: destructor, Init, setMemManager, GetInfo, Done
    EXPECT_TRUE(Slot<InitFn>(object, 0, 1)(object, &connection));
    EXPECT_TRUE(Slot<InitFn>(object, 0, 2)(object, &memory));
    EXPECT_EQ(Slot<LongFn>(object, 0, 3)(object), 2000);

    // ILanguageExtenderBase, one pointer on.
    void* members = PartOf(object, 1);
    wchar_t* extension = nullptr;
    EXPECT_TRUE(Slot<RegisterFn>(object, 1, 1)(members, &extension));
    EXPECT_EQ(TakeText(extension), L"Kalvorine");
    EXPECT_EQ(Slot<LongFn>(object, 1, 2)(members), 2);
    EXPECT_EQ(Slot<FindFn>(object, 1, 3)(members, L"ЕстьТаймер"), 1);
    EXPECT_EQ(TakeText(Slot<NameFn>(object, 1, 4)(members, 0, 1)), L"Включен");
    Value value;
    EXPECT_TRUE(Slot<PropValFn>(object, 1, 5)(members, 1, &value));
    EXPECT_EQ(value.vt(), kBool);
    EXPECT_TRUE(value.boolean());
    Value yes;
    yes.setVt(kBool);
    yes.setBoolean(true);
    EXPECT_TRUE(Slot<PropValFn>(object, 1, 6)(members, 0, &yes));
    EXPECT_TRUE(Slot<NumberBoolFn>(object, 1, 7)(members, 1));
    EXPECT_FALSE(Slot<NumberBoolFn>(object, 1, 8)(members, 1));
    EXPECT_EQ(Slot<LongFn>(object, 1, 9)(members), 32);
    EXPECT_EQ(Slot<FindFn>(object, 1, 10)(members, L"Login"), 8);
    EXPECT_EQ(TakeText(Slot<NameFn>(object, 1, 11)(members, 31, 1)), L"ПолучитьПараметрыDevicePrint");
    EXPECT_EQ(Slot<NumberLongFn>(object, 1, 12)(members, 23), 10);
    Value def;
    def.setVt(kI4);
    EXPECT_FALSE(Slot<DefValueFn>(object, 1, 13)(members, 8, 0, &def));
    EXPECT_EQ(def.vt(), kEmpty);
    EXPECT_TRUE(Slot<NumberBoolFn>(object, 1, 14)(members, 7));
    EXPECT_FALSE(Slot<NumberBoolFn>(object, 1, 14)(members, 6));

    ProcFn callAsProc = Slot<ProcFn>(object, 1, 15);
    EXPECT_TRUE(callAsProc(members, 1, nullptr, 0));   // Disable
    EXPECT_TRUE(Slot<PropValFn>(object, 1, 5)(members, 0, &value));
    EXPECT_FALSE(value.boolean());
    EXPECT_TRUE(callAsProc(members, 6, nullptr, 0));   // ShowMessageBox
    EXPECT_EQ(host.questions, std::vector<Text>{L"8.3.22.1709"});
    EXPECT_EQ(host.alerts, std::vector<Text>{L"OK"});
    EXPECT_TRUE(callAsProc(members, 3, nullptr, 0));   // StartTimer
    Pump(300);
    EXPECT_TRUE(callAsProc(members, 4, nullptr, 0));   // StopTimer
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events[0].rfind(L"ComponentNative|Timer|", 0), 0u);

    FuncFn callAsFunc = Slot<FuncFn>(object, 1, 16);
    Value result;
    ASSERT_TRUE(callAsFunc(members, 7, &result, nullptr, 0));
    ASSERT_EQ(result.vt(), kPwstr);
    ASSERT_EQ(result.length(), 11u);
    EXPECT_EQ(Text(static_cast<wchar_t*>(result.pointer()), 11), kVersionText);
    Release(result.pointer());

    const char* missing = "Z:\\no\\such\\picture.bmp";
    Value path;
    path.setPointer(missing);
    path.setLength(static_cast<std::uint32_t>(std::strlen(missing)));
    path.setVt(kPstr);
    Value picture;
    EXPECT_FALSE(callAsFunc(members, 5, &picture, &path, 1));
    EXPECT_EQ(host.errors.size(), 1u);

    Value login[2];
    login[0].setVt(kPstr);
    login[1].setVt(kPstr);
    Value code;
    EXPECT_TRUE(callAsFunc(members, 8, &code, login, 2));
    EXPECT_EQ(code.vt(), kI4);
    EXPECT_EQ(static_cast<int>(code.bytes[0]), 32);

    // LocaleBase, two pointers on.
    void* locale = PartOf(object, 2);
    Slot<LocaleFn>(object, 2, 1)(locale, L"C");

    Slot<VoidFn>(object, 0, 4)(object);  // Done

    // The destructor slot of the third part destroys the whole object and
    // answers its address (from the object pointer in ECX on x86: a slot
    // reading it elsewhere answers something else, if it returns at all).
    EXPECT_EQ(Slot<DestroyFn>(object, 2, 0)(locale, 1), object);
    EXPECT_TRUE(host.live.empty());
    EXPECT_GT(host.allocations, 0u);
    EXPECT_TRUE(FreeLibrary(library));
    record = nullptr;
}

}  // namespace

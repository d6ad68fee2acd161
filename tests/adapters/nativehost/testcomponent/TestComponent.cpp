// A Native API component for the host's tests, with what Pellucore does not
// have: by-reference results, defaults, read-only and write-only properties,
// every callback, message boxes and platform information, writes to the
// standard streams, a dropped member, and (by environment) thousands of
// members, other class lists and refusals at each step of loading. Variants
// built without one export each stand for incomplete libraries.
//
// TESTCOMP_CLASSES  the class list (default "TestClass")
// TESTCOMP_MODE     init-false | memmgr-false | caps-minus1 | object-zero |
//                   members-1999 | members-2000 |
//                   status-line (Proc0 shows a status-line text) |
//                   timer (Proc0 starts a one-shot thread timer whose tick
//                   raises an external event)
//
// For tests of when a host may let the library go, it counts its unloads
// in TESTCOMP_UNLOADS, leaves the number of its objects still alive then in
// TESTCOMP_LIVE_AT_UNLOAD, and sets TESTCOMP_RETURNED once its own code has
// run on after a status-line or timer callback.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "component/NativeApiInterfaces.h"

namespace {

using Text = std::basic_string<WCHAR_T>;

// Serves one object class to a Native API host through the exported functions at the end:
// GetClassNames reports the class list, GetClassObject makes a TestObject, and DestroyObject frees
// it through its deleting destructor. Between those steps the host calls Init and setMemManager on
// the object, which keeps both pointers for later callbacks and for every string or blob it hands
// back. TESTCOMP_MODE is read afresh at each check, so a test can change it between steps.
// liveObjects, timerObject and timerId are shared by every object and by the timer callback;
// liveObjects rises in each constructor and falls in the deleting destructor.
std::int32_t liveObjects = 0;  // made and not yet destroyed

class TestObject;
// Only one timer runs in the library at a time: run starts one only while this is null, and
// stopTimer clears it only for the object that owns it.
TestObject* timerObject = nullptr;  // the object whose timer is running
UINT_PTR timerId = 0;
void CALLBACK timerTick(HWND, UINT, UINT_PTR, DWORD);

// Reads into a 256-character buffer; an unset variable, an empty one and a value of 256 or more
// characters all come back empty, since the call then returns 0 or the size it would need.
std::wstring env(const wchar_t* name) {
    wchar_t buffer[256];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 256);
    return n > 0 && n < 256 ? std::wstring(buffer, n) : std::wstring();
}

// True only for an exact match, so an unset TESTCOMP_MODE selects no mode.
bool mode(const wchar_t* m) { return env(L"TESTCOMP_MODE") == m; }

// An English name and a second name; FindMethod and FindProp accept either, and alias 0 of
// GetMethodName and GetPropName gives the first.
struct Member {
    const wchar_t* en;
    const wchar_t* ru;
};

// The enumerator values are the method numbers the host uses, and MethodCount sizes the three
// tables below, which must keep this order.
enum Method { ByRef, Proc0, Fail, Callbacks, Boxes, Print, Echo, Dropped, MethodCount };
const Member kMethods[MethodCount] = {
    {L"ByRef", L"ПоСсылке"},   {L"Proc0", L"Процедура0"}, {L"Fail", L"Сбой"},     {L"Callbacks", L"Вызовы"},
    {L"Boxes", L"Окна"},       {L"Print", L"Печать"},     {L"Echo", L"Эхо"},      {L"Dropped", L""},
};
const long kParams[MethodCount] = {3, 0, 0, 0, 0, 0, 1, 0};
// Proc0, Print and Dropped return nothing; of these, CallAsProc runs only Proc0 and Print.
const bool kRetVal[MethodCount] = {true, false, true, true, true, false, true, false};

// WriteOnly can be set but not read; Hidden passes IsPropReadable yet GetPropVal refuses it, and
// it cannot be written.
enum Prop { ReadOnly, ReadWrite, InitCalled, WriteOnly, Hidden, PropCount };
const Member kProps[PropCount] = {
    {L"ReadOnly", L"ТолькоЧтение"}, {L"ReadWrite", L"ЧтениеЗапись"}, {L"InitCalled", L"ИнитВызван"},
    {L"WriteOnly", L"ТолькоЗапись"}, {L"Hidden", L""},
};

class TestObject final : public IComponentBase {
public:
    // A null class name becomes empty. In members-2000 the object reports 1990 methods and 10
    // properties, 2000 members in all, and members-1999 gives 1989 plus 10; the members past the
    // tables get generated names.
    explicit TestObject(const WCHAR_T* className) : className_(className != nullptr ? className : L"") {
        ++liveObjects;
        if (mode(L"members-2000")) methodCount_ = 1990;
        if (mode(L"members-1999")) methodCount_ = 1989;
        if (methodCount_ != MethodCount) propCount_ = 10;
    }

    // Stops this object's timer so no tick reaches a destroyed object, and frees the stored
    // property value while memory_ is still set. Only with bit 0 of flags set, as DestroyObject
    // passes, is the object's memory freed too.
    void* DeletingDestructor(unsigned int flags) override {
        stopTimer();
        clearStored();
        --liveObjects;
        if (flags & 1) delete this;
        return this;
    }

    // IInitDoneBase
    bool ADDIN_API Init(void* connection) override {
        // The flag and the host pointer are kept even when init-false makes the call fail.
        initCalled_ = true;
        // The connection arrives as IAddInDefBase and is cast down to the extended interface that
        // tick, run and CallAsFunc use.
        host_ = static_cast<IAddInDefBaseEx*>(static_cast<IAddInDefBase*>(connection));
        return !mode(L"init-false");
    }
    bool ADDIN_API setMemManager(void* memory) override {
        // Kept even in memmgr-false mode; copy returns null until a manager is set.
        memory_ = static_cast<IMemoryManager*>(memory);
        return !mode(L"memmgr-false");
    }
    long ADDIN_API GetInfo() override { return 2000; }
    // Stops a running timer so no tick arrives after the host is done with the object.
    void ADDIN_API Done() override { stopTimer(); }

    // ILanguageExtenderBase
    bool ADDIN_API RegisterExtensionAs(WCHAR_T** name) override {
        *name = copy(className_.c_str());
        return true;
    }
    long ADDIN_API GetNProps() override { return propCount_; }
    long ADDIN_API FindProp(const WCHAR_T* name) override { return find(kProps, PropCount, name); }
    // Names past the table are built from the number: with 10 properties, n = 7 gives "P7". These
    // names are not in kProps, so FindProp cannot find them.
    const WCHAR_T* ADDIN_API GetPropName(long n, long alias) override {
        if (n < 0 || n >= propCount_) return nullptr;
        if (n >= PropCount) return copy((L"P" + std::to_wstring(n)).c_str());
        return copy(alias == 0 ? kProps[n].en : kProps[n].ru);
    }
    // Any text handed back is a fresh allocation from the host's manager: ReadWrite gives a copy
    // of stored_, never stored_ itself.
    bool ADDIN_API GetPropVal(const long n, tVariant* value) override {
        switch (n) {
        case ReadOnly:
            value->vt = VTYPE_I4;
            value->lVal = 42;
            return true;
        case ReadWrite:
            return duplicate(stored_, *value);
        case InitCalled:
            value->vt = VTYPE_BOOL;
            value->bVal = initCalled_;
            return true;
        default:
            return false;
        }
    }
    // ReadWrite frees its old value before storing a copy of the new one; WriteOnly accepts and
    // discards the value; every other number is refused.
    bool ADDIN_API SetPropVal(const long n, tVariant* value) override {
        if (n == ReadWrite) {
            clearStored();
            return duplicate(*value, stored_);
        }
        return n == WriteOnly;
    }
    // Any number other than WriteOnly counts as readable, out-of-range ones included.
    bool ADDIN_API IsPropReadable(const long n) override { return n != WriteOnly; }
    bool ADDIN_API IsPropWritable(const long n) override { return n == ReadWrite || n == WriteOnly; }

    long ADDIN_API GetNMethods() override { return methodCount_; }
    long ADDIN_API FindMethod(const WCHAR_T* name) override { return find(kMethods, MethodCount, name); }
    // As with properties: with 1990 methods, m = 8 gives "M8". GetNParams then reports 0 and
    // HasRetVal false for it.
    const WCHAR_T* ADDIN_API GetMethodName(const long m, const long alias) override {
        if (m < 0 || m >= methodCount_) return nullptr;
        if (m >= MethodCount) return copy((L"M" + std::to_wstring(m)).c_str());
        return copy(alias == 0 ? kMethods[m].en : kMethods[m].ru);
    }
    long ADDIN_API GetNParams(const long m) override { return m >= 0 && m < MethodCount ? kParams[m] : 0; }
    // Only ByRef has defaults, "def1" for parameter 1 and 7 for parameter 2; parameter 0 has none.
    bool ADDIN_API GetParamDefValue(const long m, const long p, tVariant* value) override {
        if (m != ByRef) return false;
        if (p == 1) return setText(*value, L"def1");
        if (p == 2) {
            value->vt = VTYPE_I4;
            value->lVal = 7;
            return true;
        }
        return false;
    }
    bool ADDIN_API HasRetVal(const long m) override { return m >= 0 && m < MethodCount && kRetVal[m]; }
    // Only Proc0 and Print run as procedures; run always reports success.
    bool ADDIN_API CallAsProc(const long m, tVariant*, const long) override { return m == Proc0 || m == Print ? run(m) : false; }
    bool ADDIN_API CallAsFunc(const long m, tVariant* result, tVariant* params, const long count) override;

    // LocaleBase
    void ADDIN_API SetLocale(const WCHAR_T* locale) override { locale_ = locale != nullptr ? locale : L""; }

    // The timer's tick: an external event, then more of this object's own
    // work.
    void tick() {
        // Stopping first makes the timer one-shot and clears timerObject, so a later Proc0 may
        // start another.
        stopTimer();
        host_->ExternalEvent(const_cast<WCHAR_T*>(L"TestComponent"), const_cast<WCHAR_T*>(L"Timer"),
                             const_cast<WCHAR_T*>(L"tick"));
        // The event has gone out while this object's own code was still running; afterCallback
        // records that control came back here.
        afterCallback();
    }

private:
    template <std::size_t N>
    static long find(const Member (&table)[N], std::size_t count, const WCHAR_T* name) {
        // An empty name is refused before the loop, so the empty second names of Dropped and
        // Hidden never match.
        if (name == nullptr || *name == 0) return -1;
        for (std::size_t i = 0; i < count; ++i)
            if (std::wcscmp(table[i].en, name) == 0 || std::wcscmp(table[i].ru, name) == 0) return static_cast<long>(i);
        return -1;
    }

    // Allocates through the host's manager, terminator included: "abc" takes (3 + 1) *
    // sizeof(WCHAR_T) bytes. Returns null without a manager or when allocation fails.
    WCHAR_T* copy(const WCHAR_T* text) {
        const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(WCHAR_T);
        void* block = nullptr;
        if (memory_ == nullptr || !memory_->AllocMemory(&block, static_cast<unsigned long>(bytes))) return nullptr;
        std::memcpy(block, text, bytes);
        return static_cast<WCHAR_T*>(block);
    }
    // wstrLen counts characters without the terminator; the result is false only when copy
    // returned null.
    bool setText(tVariant& value, const std::wstring& text) {
        value.pwstrVal = copy(text.c_str());
        value.wstrLen = static_cast<std::uint32_t>(text.size());
        value.vt = VTYPE_PWSTR;
        return value.pwstrVal != nullptr;
    }
    // A copy whose text or blob is the component's own allocation.
    bool duplicate(const tVariant& from, tVariant& to) {
        // A member-wise copy first, which is all other types need; text and blob pointers are then
        // replaced, so to never shares a block with from.
        to = from;
        if (from.vt == VTYPE_PWSTR) return setText(to, std::wstring(from.pwstrVal, from.wstrLen));
        if (from.vt == VTYPE_BLOB || from.vt == VTYPE_PSTR) {
            void* block = nullptr;
            // A blob or narrow string gets strLen bytes plus a terminating zero.
            if (!memory_->AllocMemory(&block, from.strLen + 1)) return false;
            std::memcpy(block, from.pstrVal, from.strLen);
            static_cast<char*>(block)[from.strLen] = 0;
            to.pstrVal = static_cast<char*>(block);
        }
        return true;
    }
    // Frees only the three types duplicate allocates for, then resets to an empty variant so a
    // second call frees nothing.
    void clearStored() {
        if (stored_.vt == VTYPE_PWSTR || stored_.vt == VTYPE_BLOB || stored_.vt == VTYPE_PSTR)
            memory_->FreeMemory(reinterpret_cast<void**>(&stored_.pstrVal));
        stored_ = tVariant{};
    }
    // Counts returns from host callbacks and publishes the running total in TESTCOMP_RETURNED,
    // where a test can read it after the host's call.
    void afterCallback() {
        ++callbacksReturned_;
        ::SetEnvironmentVariableW(L"TESTCOMP_RETURNED", std::to_wstring(callbacksReturned_).c_str());
    }
    // Does nothing unless this object owns the running timer, so destroying one object cannot stop
    // another's.
    void stopTimer() {
        if (timerObject != this) return;
        ::KillTimer(nullptr, timerId);
        timerObject = nullptr;
        timerId = 0;
    }
    bool run(long m) {
        // After SetStatusLine returns, afterCallback records that this code ran on.
        if (m == Proc0 && mode(L"status-line")) {
            host_->SetStatusLine(const_cast<WCHAR_T*>(L"busy"));
            afterCallback();
        }
        // Starts a 10 ms thread timer with no window, so its tick comes through this thread's
        // message loop; a second Proc0 while one runs starts nothing.
        if (m == Proc0 && mode(L"timer") && timerObject == nullptr) {
            timerId = ::SetTimer(nullptr, 0, 10, timerTick);
            if (timerId != 0) timerObject = this;
        }
        if (m == Print) {
            // None of this may reach the host's channel.
            std::printf("{\"type\":1}\n");
            std::fflush(stdout);
            std::fprintf(stderr, "stderr text\n");
            // Nine raw bytes then go to each standard handle directly, past the C runtime streams.
            DWORD written = 0;
            ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "\x05\0\0\0hello", 9, &written, nullptr);
            ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), "\x05\0\0\0hello", 9, &written, nullptr);
        }
        return true;
    }

    Text className_;
    Text locale_;
    IAddInDefBaseEx* host_ = nullptr;
    IMemoryManager* memory_ = nullptr;
    bool initCalled_ = false;
    long methodCount_ = MethodCount;
    long propCount_ = PropCount;
    // The ReadWrite property's value; its text or blob, if any, is owned through memory_.
    tVariant stored_{};
    int callbacksReturned_ = 0;
};

// Ignores its arguments and forwards to the object that owns the timer; once stopTimer has run,
// there is none and the tick does nothing.
void CALLBACK timerTick(HWND, UINT, UINT_PTR, DWORD) {
    if (timerObject != nullptr) timerObject->tick();
}

bool TestObject::CallAsFunc(const long m, tVariant* result, tVariant* params, const long count) {
    switch (m) {
    case ByRef: {
        // Each argument comes back changed: texts replaced by the
        // component's own, numbers doubled, anything else its index.
        std::wstring seen;
        // seen collects each argument's vt followed by ';', so three arguments give three numbers
        // in the result.
        for (long i = 0; i < count; ++i) {
            tVariant& p = params[i];
            seen += std::to_wstring(p.vt) + L";";
            if (p.vt == VTYPE_PWSTR) {
                // The new text is built from the old one before setText overwrites the pointer:
                // "ab" at index 0 becomes "out0:ab".
                setText(p, L"out" + std::to_wstring(i) + L":" + std::wstring(p.pwstrVal, p.wstrLen));
            } else if (p.vt == VTYPE_I4) {
                p.lVal *= 2;
            } else {
                p.vt = VTYPE_I4;
                p.lVal = i;
            }
        }
        return setText(*result, seen);
    }
    case Fail:
        return false;
    case Callbacks: {
        // The host skips null blocks.
        memory_->FreeMemory(nullptr);
        void* none = nullptr;
        memory_->FreeMemory(&none);
        // The second error passes null texts and code -1.
        host_->AddError(1004, L"source", L"описание", 5);
        host_->AddError(1006, nullptr, nullptr, -1);
        host_->ExternalEvent(const_cast<WCHAR_T*>(L"src"), const_cast<WCHAR_T*>(L"msg"), const_cast<WCHAR_T*>(L"data"));
        host_->SetStatusLine(const_cast<WCHAR_T*>(L"status"));
        host_->ResetStatusLine();
        host_->RegisterProfileAs(const_cast<WCHAR_T*>(L"profile"));
        tVariant written{};
        written.vt = VTYPE_I4;
        written.lVal = 5;
        host_->Write(const_cast<WCHAR_T*>(L"key"), &written);
        tVariant read{};
        read.vt = VTYPE_I4;
        // read.vt and error start with known values, so the result shows whether the host changed
        // them.
        long error = 99;
        const bool readOk = host_->Read(const_cast<WCHAR_T*>(L"key"), &read, &error, nullptr);
        host_->SetEventBufferDepth(5);
        host_->CleanEventBuffer();
        const long depth = host_->GetEventBufferDepth();
        // Booleans print as 1 or 0: a successful read gives "read 1".
        return setText(*result, L"read " + std::to_wstring(readOk) + L" vt " + std::to_wstring(read.vt) + L" error " +
                                    std::to_wstring(error) + L" depth " + std::to_wstring(depth));
    }
    case Boxes: {
        std::wstring out;
        // Neither interface is checked for null, so the host must offer both.
        IMsgBoxN* box = IMsgBoxN::FromInterface(host_->GetInterface(eIMsgBox));
        tVariant answer{};
        out += L"alert " + std::to_wstring(box->Alert(L"hello"));
        const bool confirmed = box->Confirm(L"sure?", &answer);
        out += L" confirm " + std::to_wstring(confirmed) + L" vt " + std::to_wstring(answer.vt);
        IPlatformInfoN* platform = IPlatformInfoN::FromInterface(host_->GetInterface(eIPlatformInfo));
        const AppInfo* info = platform->GetPlatformInfo();
        // Asked twice, so "same 1" shows the host returned one block both times.
        const AppInfo* again = platform->GetPlatformInfo();
        out += L" info " + std::wstring(info->AppVersion) + L"|" + info->UserAgentInformation + L"|" +
               std::to_wstring(info->Application) + L" same " + std::to_wstring(info == again);
        // "other 1" means the host returned null for interface number 2.
        out += L" other " + std::to_wstring(host_->GetInterface(2) == nullptr);
        // The locale as last passed to SetLocale, empty if never set.
        out += L" locale " + locale_;
        return setText(*result, out);
    }
    case Echo:
        // Echo needs at least one argument and hands back its own copy of the first.
        if (count < 1) return false;
        return duplicate(params[0], *result);
    default:
        return false;
    }
}

}  // namespace

// Each export below sits in a WITHOUT_ guard, so a variant build can leave it out.
#define TEST_EXPORT extern "C" __declspec(dllexport)

// On unload, adds one to TESTCOMP_UNLOADS, where an unset value counts as 0, so the first unload
// writes 1, and records how many objects are still alive. The environment belongs to the process,
// so the test reads both after the library is gone.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) {
        const long unloads = std::wcstol(env(L"TESTCOMP_UNLOADS").c_str(), nullptr, 10);
        ::SetEnvironmentVariableW(L"TESTCOMP_UNLOADS", std::to_wstring(unloads + 1).c_str());
        ::SetEnvironmentVariableW(L"TESTCOMP_LIVE_AT_UNLOAD", std::to_wstring(liveObjects).c_str());
    }
    return TRUE;
}

// For the tests: objects of this library alive now.
TEST_EXPORT std::int32_t LiveObjects() { return liveObjects; }

#ifndef WITHOUT_GetClassNames
// The static string keeps the returned pointer valid after the call and is refilled on each call.
// Only an unset TESTCOMP_CLASSES gives "TestClass"; a variable set to empty gives an empty list,
// because the size query then returns non-zero.
TEST_EXPORT const WCHAR_T* GetClassNames() {
    static std::wstring list;
    list = env(L"TESTCOMP_CLASSES");
    if (list.empty() && ::GetEnvironmentVariableW(L"TESTCOMP_CLASSES", nullptr, 0) == 0) list = L"TestClass";
    return list.c_str();
}
#endif

#ifndef WITHOUT_GetClassObject
// Returns 0 for a null out pointer, a slot that already holds an object, or object-zero mode;
// otherwise any class name is accepted and the new object counts as live.
TEST_EXPORT std::int32_t GetClassObject(const WCHAR_T* className, IComponentBase** object) {
    if (object == nullptr || *object != nullptr || mode(L"object-zero")) return 0;
    *object = new TestObject(className);
    return 1;
}
#endif

#ifndef WITHOUT_DestroyObject
// -1 for a null pointer or an empty slot; otherwise the object is freed through its deleting
// destructor, and the slot is cleared so it cannot be freed twice.
TEST_EXPORT std::int32_t DestroyObject(IComponentBase** object) {
    if (object == nullptr || *object == nullptr) return -1;
    static_cast<IInitDoneBase*>(*object)->DeletingDestructor(1);
    *object = nullptr;
    return 0;
}
#endif

#ifndef WITHOUT_SetPlatformCapabilities
// The capabilities are ignored; only caps-minus1 changes the answer to -1.
TEST_EXPORT std::int32_t SetPlatformCapabilities(std::int32_t) { return mode(L"caps-minus1") ? -1 : 1; }
#endif

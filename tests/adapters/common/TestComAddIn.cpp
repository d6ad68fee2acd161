// A 1C COM add-in for tests of the hosts' COM adapters. It records nothing
// itself: what it does shows in the host's answers and in what reaches the
// host's site.

#include "tests/adapters/common/TestComAddIn.h"

#include <string>
#include <thread>

#include "AddInComInterfaces.h"
#include "adapters/common/ComClassFactory.h"
#include "adapters/common/ComObject.h"
#include "adapters/common/ComOwners.h"

namespace {

// Index 0 is the English name and index 1 the Russian one, matching the alias argument of
// GetPropName.
struct Member {
    const wchar_t* names[2];
};

// A property's number is its index here, so this order must match the enum below.
const Member properties[] = {{{L"Value", L"Значение"}},   {{L"Version", L"Версия"}},
                             {{L"Locale", L"Локаль"}},    {{L"FailDone", L"ОшибкаDone"}},
                             {{L"Connection", L"Связь"}}, {{L"Hidden", L"Скрытое"}}};
// PropHidden comes last so that IsPropReadable's test "number < PropHidden" leaves out only it;
// PropCount (6) is what GetNProps reports.
enum { PropValue, PropVersion, PropLocale, PropFailDone, PropConnection, PropHidden, PropCount };

// Like Member, the names come first, so findName can read both tables the same way; params and
// hasRetVal answer GetNParams and HasRetVal.
struct Method {
    const wchar_t* names[2];
    LONG params;
    bool hasRetVal;
};
const Method methods[] = {
    {{L"Echo", L"Эхо"}, 1, true},           {{L"Swap", L"Обмен"}, 2, false},
    {{L"Fill", L"Заполнить"}, 3, true},     {{L"Callbacks", L"Вызовы"}, 0, true},
    {{L"Fail", L"Ошибка"}, 0, false},       {{L"RaiseFromThread", L"СобытиеИзПотока"}, 1, false},
    {{L"NoName", L""}, 0, false},
};
// Method numbers are indexes into the methods table and must keep its order.
enum { MethodEcho, MethodSwap, MethodFill, MethodCallbacks, MethodFail, MethodRaise, MethodNoName,
       MethodCount };

// Walks either table by byte stride and reads the names array at the start of each entry. It
// returns -1 for a null name or no match, and its callers pass that on with S_OK.
LONG findName(const wchar_t* name, const void* table, std::size_t stride, LONG count) {
    if (name == nullptr) return -1;
    for (LONG i = 0; i < count; ++i) {
        auto names = reinterpret_cast<const wchar_t* const*>(static_cast<const char*>(table) +
                                                             stride * static_cast<std::size_t>(i));
        // Matching ignores case, so "echo" finds Echo at 0. An empty alias is skipped, so an empty
        // name never matches NoName through its empty Russian name.
        if (_wcsicmp(name, names[0]) == 0 || (names[1][0] != 0 && _wcsicmp(name, names[1]) == 0)) {
            return i;
        }
    }
    return -1;
}

std::wstring hex(HRESULT hr) {
    wchar_t text[16];
    // Eight uppercase hex digits with leading zeros, e.g. S_OK gives "00000000".
    swprintf(text, 16, L"%08lX", static_cast<unsigned long>(hr));
    return text;
}

// WithLocale false builds the plain class: ILocale stays a base, but findInterface refuses it.
template <bool WithLocale>
class TestAddIn
    : public ComObject<TestAddIn<WithLocale>, IInitDone, ILanguageExtender, ILocale> {
public:
    // GetInfo reports this value; writing the Version property replaces it with any variant.
    TestAddIn() {
        V_VT(version_.get()) = VT_BSTR;
        V_BSTR(version_.get()) = SysAllocString(L"1500");
    }

    void* findInterface(REFIID iid) {
        // The refusal comes before the entry list, so a QueryInterface for ILocale on the plain
        // class fails even though the base exists.
        if (!WithLocale && IsEqualIID(iid, IID_ILocale)) return nullptr;
        return comFindInterface(iid, {comEntry<IInitDone>(this), comEntry<ILanguageExtender>(this),
                                      comEntry<ILocale>(this)});
    }

    // IInitDone
    HRESULT STDMETHODCALLTYPE Init(IDispatch* connection) override {
        // Kept until Done; the Connection property, Callbacks and RaiseFromThread all go through
        // it.
        connection_ = ComRef<IDispatch>::share(connection);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Done() override {
        // The connection is dropped before the result is chosen, so a failing Done still lets it
        // go.
        connection_.reset();
        return failDone_ ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetInfo(SAFEARRAY** info) override {
        // The caller must supply the array; only element 0 is written.
        if (info == nullptr || *info == nullptr) return E_POINTER;
        LONG index = 0;
        return SafeArrayPutElement(*info, &index, version_.get());
    }

    // ILocale
    HRESULT STDMETHODCALLTYPE SetLocale(BSTR locale) override {
        // A null BSTR is stored as empty text, which the Locale property then reads back.
        locale_ = locale == nullptr ? L"" : locale;
        return S_OK;
    }

    // ILanguageExtender
    HRESULT STDMETHODCALLTYPE RegisterExtensionAs(BSTR* name) override {
        if (name == nullptr) return E_POINTER;
        *name = SysAllocString(L"TestAddIn");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNProps(LONG* count) override {
        *count = PropCount;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindProp(BSTR name, LONG* number) override {
        *number = findName(name, properties, sizeof(Member), PropCount);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropName(LONG number, LONG alias, BSTR* name) override {
        // Alias 0 gives the English name and 1 the Russian one; anything else is E_INVALIDARG.
        if (number < 0 || number >= PropCount || alias < 0 || alias > 1) return E_INVALIDARG;
        *name = SysAllocString(properties[number].names[alias]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropVal(LONG number, VARIANT* value) override {
        // Initialising first means the failing cases hand back an empty value.
        VariantInit(value);
        switch (number) {
        case PropValue:
            return VariantCopy(value, value_.get());
        case PropVersion:
            return VariantCopy(value, version_.get());
        case PropLocale:
            V_VT(value) = VT_BSTR;
            V_BSTR(value) = SysAllocString(locale_.c_str());
            return S_OK;
        case PropFailDone:
            V_VT(value) = VT_BOOL;
            V_BOOL(value) = failDone_ ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        case PropConnection:
            V_VT(value) = VT_DISPATCH;
            V_DISPATCH(value) = connection_.get();
            // The returned VARIANT carries its own reference; with no connection it is VT_DISPATCH
            // holding null.
            if (connection_) connection_->AddRef();
            return S_OK;
        default:
            // Hidden and numbers out of range fail.
            return E_FAIL;
        }
    }
    HRESULT STDMETHODCALLTYPE SetPropVal(LONG number, VARIANT* value) override {
        switch (number) {
        case PropValue:
            // VariantCopy clears the stored value before copying, so the old contents are freed.
            return VariantCopy(value_.get(), value);
        case PropVersion:
            return VariantCopy(version_.get(), value);
        case PropFailDone: {
            Variant flag;
            // Any value that converts counts, e.g. VT_I4 5 sets the flag and 0 clears it. When
            // conversion fails, the flag is left as it was and the error is returned.
            HRESULT hr = VariantChangeType(flag.get(), value, 0, VT_BOOL);
            if (SUCCEEDED(hr)) failDone_ = V_BOOL(flag.get()) != VARIANT_FALSE;
            return hr;
        }
        default:
            // Locale, Connection, Hidden and unknown numbers cannot be written.
            return E_FAIL;
        }
    }
    HRESULT STDMETHODCALLTYPE IsPropReadable(LONG number, BOOL* readable) override {
        *readable = number >= 0 && number < PropHidden;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsPropWritable(LONG number, BOOL* writable) override {
        *writable = number == PropValue || number == PropVersion || number == PropFailDone;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNMethods(LONG* count) override {
        *count = MethodCount;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindMethod(BSTR name, LONG* number) override {
        *number = findName(name, methods, sizeof(Method), MethodCount);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMethodName(LONG number, LONG alias, BSTR* name) override {
        if (number < 0 || number >= MethodCount || alias < 0 || alias > 1) return E_INVALIDARG;
        *name = SysAllocString(methods[number].names[alias]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNParams(LONG method, LONG* count) override {
        if (method < 0 || method >= MethodCount) return E_INVALIDARG;
        *count = methods[method].params;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetParamDefValue(LONG method, LONG param, VARIANT* value) override {
        VariantInit(value);
        // Parameter indexes start at 0, so only Fill's second and third parameters have defaults
        // ("d1" and 2). Every other case, Fill's first parameter included, gives E_FAIL.
        if (method == MethodFill && param == 1) {
            V_VT(value) = VT_BSTR;
            V_BSTR(value) = SysAllocString(L"d1");
            return S_OK;
        }
        if (method == MethodFill && param == 2) {
            V_VT(value) = VT_I4;
            V_I4(value) = 2;
            return S_OK;
        }
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE HasRetVal(LONG method, BOOL* hasRetVal) override {
        if (method < 0 || method >= MethodCount) return E_INVALIDARG;
        *hasRetVal = methods[method].hasRetVal;
        return S_OK;
    }
    // Procedure calls take parameters from the caller's array by zero-based index, and writes to
    // that array are how changed arguments reach the caller.
    HRESULT STDMETHODCALLTYPE CallAsProc(LONG method, SAFEARRAY** params) override {
        switch (method) {
        case MethodSwap: {
            // Both elements are read before either is written, and the first failing step stops
            // the rest and becomes the result.
            Variant a, b;
            LONG i0 = 0, i1 = 1;
            HRESULT hr = SafeArrayGetElement(*params, &i0, a.get());
            if (SUCCEEDED(hr)) hr = SafeArrayGetElement(*params, &i1, b.get());
            if (SUCCEEDED(hr)) hr = SafeArrayPutElement(*params, &i0, b.get());
            if (SUCCEEDED(hr)) hr = SafeArrayPutElement(*params, &i1, a.get());
            return hr;
        }
        case MethodFail:
            return E_FAIL;
        case MethodRaise: {
            Variant count;
            LONG i0 = 0;
            // Read and conversion results are ignored: unless the element ends up VT_I4, the count
            // is 0 and no events are raised.
            SafeArrayGetElement(*params, &i0, count.get());
            VariantChangeType(count.get(), count.get(), 0, VT_I4);
            return raiseFromThread(count.type() == VT_I4 ? V_I4(count.get()) : 0);
        }
        case MethodNoName:
            return S_OK;
        default:
            // Echo, Fill and Callbacks are functions; calling them as procedures gives
            // E_INVALIDARG, as do unknown numbers.
            return E_INVALIDARG;
        }
    }
    HRESULT STDMETHODCALLTYPE CallAsFunc(LONG method, VARIANT* result, SAFEARRAY** params) override {
        VariantInit(result);
        switch (method) {
        case MethodEcho: {
            LONG i0 = 0;
            // Element 0 goes straight into the result, and its HRESULT is the call's answer.
            return SafeArrayGetElement(*params, &i0, result);
        }
        case MethodFill: {
            std::wstring text;
            // Each of the three elements is read and converted with errors ignored; an unusable
            // one adds nothing, but its separator stays. For example, ("x", "d1", 2) gives
            // "x|d1|2".
            for (LONG i = 0; i < 3; ++i) {
                Variant element;
                SafeArrayGetElement(*params, &i, element.get());
                VariantChangeType(element.get(), element.get(), 0, VT_BSTR);
                if (i > 0) text += L"|";
                if (element.type() == VT_BSTR && V_BSTR(element.get()) != nullptr) {
                    text += V_BSTR(element.get());
                }
            }
            Variant changed;
            V_VT(changed.get()) = VT_BSTR;
            V_BSTR(changed.get()) = SysAllocString(L"changed");
            LONG i0 = 0;
            // Writing element 0 back shows the caller an argument changed by the call; a failure
            // here does not change the result.
            SafeArrayPutElement(*params, &i0, changed.get());
            V_VT(result) = VT_BSTR;
            V_BSTR(result) = SysAllocString(text.c_str());
            return S_OK;
        }
        case MethodCallbacks:
            V_VT(result) = VT_BSTR;
            V_BSTR(result) = SysAllocString(callbacks().c_str());
            return S_OK;
        default:
            return E_INVALIDARG;
        }
    }

private:
    // Calls every host interface once, through QueryInterface on the host
    // object, and answers the HRESULTs in call order.
    std::wstring callbacks() {
        // Without Init there is no host to call, so the answer is a fixed text instead of codes.
        if (!connection_) return L"no connection";
        std::wstring out;
        // Codes are separated by single spaces in call order, so a test can compare the whole
        // text.
        auto note = [&out](HRESULT hr) {
            if (!out.empty()) out += L" ";
            out += hex(hr);
        };
        ComRef<IAsyncEvent> events;
        // The QueryInterface result is always noted, so a host lacking an interface shows its
        // failure code and that interface's calls are skipped.
        note(connection_.query(events));
        if (events) {
            Bstr source(L"src"), message(L"msg"), data(L"data");
            note(events->SetEventBufferDepth(7));
            LONG depth = 0;
            note(events->GetEventBufferDepth(&depth));
            // The depth follows its call's code directly, e.g. "00000000=7" when the host keeps
            // the depth set just before.
            out += L"=" + std::to_wstring(depth);
            note(events->ExternalEvent(source.get(), message.get(), data.get()));
            note(events->CleanBuffer());
        }
        ComRef<IStatusLine> status;
        note(connection_.query(status));
        if (status) {
            Bstr text(L"working");
            note(status->SetStatusLine(text.get()));
            note(status->ResetStatusLine());
        }
        ComRef<IPropertyProfile> profile;
        note(connection_.query(profile));
        if (profile) {
            Bstr name(L"profile");
            note(profile->RegisterProfileAs(name.get()));
            Variant value;
            note(profile->Read(L"setting", value.get(), nullptr));
            Variant written;
            V_VT(written.get()) = VT_I4;
            V_I4(written.get()) = 42;
            note(profile->Write(L"setting", written.get()));
        }
        ComRef<IErrorLog> log;
        note(connection_.query(log));
        if (log) {
            EXCEPINFO info = {};
            Bstr source(L"addin"), description(L"went wrong");
            info.wCode = 1004;
            info.bstrSource = source.get();
            info.bstrDescription = description.get();
            info.scode = 5;
            note(log->AddError(L"unused", &info));
        }
        ComRef<IExtWndsSupport> windows;
        note(connection_.query(windows));
        if (windows) {
            HWND frame = nullptr;
            note(windows->GetAppMainFrame(&frame));
        }
        ComRef<IMsgBox> boxes;
        note(connection_.query(boxes));
        if (boxes) {
            Bstr question(L"sure?"), text(L"done");
            Variant answer;
            note(boxes->Confirm(question.get(), answer.get()));
            note(boxes->Alert(text.get()));
        }
        ComRef<IPlatformInfo> platform;
        note(connection_.query(platform));
        if (platform) {
            // Null text fields are shown as "(null)"; Application is appended in decimal.
            AddInAppInfo* info = nullptr;
            note(platform->GetPlatformInfo(&info));
            if (info != nullptr) {
                out += L"=";
                out += info->AppVersion != nullptr ? info->AppVersion : L"(null)";
                out += L",";
                out += info->UserAgentInformation != nullptr ? info->UserAgentInformation
                                                             : L"(null)";
                out += L"," + std::to_wstring(info->Application);
            }
        }
        return out;
    }

    // Events from a thread of the add-in's own, as components raise them.
    HRESULT raiseFromThread(LONG count) {
        // The interface is fetched on the calling thread before the worker starts; a failed query
        // is the method's result.
        ComRef<IAsyncEvent> events;
        HRESULT hr = connection_.query(events);
        if (FAILED(hr)) return hr;
        // The lambda captures count and events by reference; the join below keeps both alive for
        // the worker's whole run.
        std::thread worker([&] {
            for (LONG i = 0; i < count; ++i) {
                // Each message is the event's index as text, "0", "1" and so on, with empty data.
                Bstr source(L"worker"), message(std::to_wstring(i).c_str()), data(L"");
                events->ExternalEvent(source.get(), message.get(), data.get());
            }
        });
        // The method returns only after every event has been handed to the host.
        worker.join();
        return S_OK;
    }

    // Set by Init and cleared by Done.
    ComRef<IDispatch> connection_;
    // Empty until the Value property is written; read back through VariantCopy.
    Variant value_;
    Variant version_;
    std::wstring locale_;
    // Set through the FailDone property; makes Done return E_FAIL.
    bool failDone_ = false;
};

// The class objects, made on first request and kept for the module's life.
ComClassFactory* factories[2] = {};
// Guards the first creation of each factory; set up at process attach and deleted at detach.
CRITICAL_SECTION factoryLock;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&factoryLock);
    if (reason == DLL_PROCESS_DETACH) {
        for (ComClassFactory*& factory : factories) {
            // Each cached factory gives up the one reference DllGetClassObject created it with.
            if (factory != nullptr) factory->Release();
            factory = nullptr;
        }
        DeleteCriticalSection(&factoryLock);
    }
    return TRUE;
}

// Index 0 holds the class with ILocale and index 1 the plain one, each with its own creator.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid,
                                                                          REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    int index;
    ComCreator creator;
    if (IsEqualCLSID(clsid, CLSID_TestComAddIn)) {
        index = 0;
        creator = &TestAddIn<true>::create;
    } else if (IsEqualCLSID(clsid, CLSID_TestComAddInPlain)) {
        index = 1;
        creator = &TestAddIn<false>::create;
    } else {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    EnterCriticalSection(&factoryLock);
    // Creating the factory under the lock stops two first requests on different threads from each
    // making one.
    if (factories[index] == nullptr) factories[index] = new ComClassFactory(creator);
    LeaveCriticalSection(&factoryLock);
    // The cached factory keeps its own reference; the caller's comes from QueryInterface.
    return factories[index]->QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // S_FALSE while anything still counts toward the module lock, so the DLL stays loaded.
    return comModuleLockCount() == 0 ? S_OK : S_FALSE;
}

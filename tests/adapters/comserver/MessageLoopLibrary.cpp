// What a browser's page thread does between script turns, for page script
// under cscript, which has no message loop of its own: `run(ms)` dispatches
// the thread's messages (its timers) for that many milliseconds.

#include "tests/adapters/comserver/MessageLoopLibrary.h"

#include <cwchar>

#include "adapters/common/ComClassFactory.h"
#include "adapters/common/ComObject.h"
#include "tests/support/MessagePump.h"

namespace {

// The only member id this object hands out, used for the name run.
constexpr DISPID RunId = 1;

class MessageLoop : public ComObject<MessageLoop, IDispatch> {
public:
    // Lists IDispatch as the only interface entry for this object.
    void* findInterface(REFIID iid) { return comFindInterface(iid, {comEntry<IDispatch>(this)}); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        // Every id is set to DISPID_UNKNOWN first, so a refused request leaves no stale ids. Only
        // a single name equal to run, compared case-sensitively, is known.
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (count != 1 || std::wcscmp(names[0], L"run") != 0) return DISP_E_UNKNOWNNAME;
        ids[0] = RunId;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT*) override {
        // run must be called as a method with exactly one argument.
        if (id != RunId || (flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
        if (params == nullptr || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        VARIANT milliseconds;
        VariantInit(&milliseconds);
        // VariantChangeType accepts anything that can be coerced to a 32-bit integer, such as the
        // text 250 or the number 250.7, which becomes 251. Negative counts are refused before the
        // value is cast to an unsigned DWORD.
        if (FAILED(VariantChangeType(&milliseconds, &params->rgvarg[0], 0, VT_I4)) ||
            V_I4(&milliseconds) < 0) {
            return DISP_E_TYPEMISMATCH;
        }
        // Dispatches this thread's messages, its timers included, for that many milliseconds
        // before returning to script.
        testsupport::Pump(static_cast<DWORD>(V_I4(&milliseconds)));
        return S_OK;
    }
};

// Created on the first class-object request and reused by later ones; released when the library is
// detached from the process.
ComClassFactory* factory = nullptr;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH && factory != nullptr) factory->Release();
    return TRUE;
}

// Called by COM on the thread that creates the object; the page's only.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                          void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_MessageLoop)) return CLASS_E_CLASSNOTAVAILABLE;
    if (factory == nullptr) factory = new ComClassFactory(&MessageLoop::create);
    return factory->QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // Unloading is allowed only while comModuleLockCount reports no live objects.
    return comModuleLockCount() == 0 ? S_OK : S_FALSE;
}

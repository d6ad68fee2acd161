/*
 * Implements the class object that passes each CreateInstance to its creator function, with
 * IUnknown and IClassFactory as its only interfaces. Its count starts at 1 for the owner. The
 * module lock is taken as the count rises to 2 and dropped as it falls back to 1, so only client
 * references keep the module loaded.
 */
#include "adapters/common/ComClassFactory.h"

#include "adapters/common/ComModuleLock.h"

HRESULT STDMETHODCALLTYPE ComClassFactory::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ComClassFactory::AddRef() {
    LONG count = InterlockedIncrement(&refs_);
    if (count == 2) comModuleLock();
    return static_cast<ULONG>(count);
}

ULONG STDMETHODCALLTYPE ComClassFactory::Release() {
    LONG count = InterlockedDecrement(&refs_);
    if (count == 1) comModuleUnlock();
    // Deletion happens once the owner's own reference is released too.
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE ComClassFactory::CreateInstance(IUnknown* outer, REFIID iid,
                                                          void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // An outer object is allowed only when IUnknown is asked for, and the creator receives it as
    // given.
    if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return creator_(outer, iid, out);
}

HRESULT STDMETHODCALLTYPE ComClassFactory::LockServer(BOOL lock) {
    if (lock) {
        comModuleLock();
    } else {
        comModuleUnlock();
    }
    return S_OK;
}

/*
 * Serves IDispatch type information for this module's interfaces from the type library inside its
 * own file. loadTypeInfo loads the library once, looks up the type info for each interface
 * identifier and caches it, all under one mutex. The other helpers go through it, and
 * releaseTypeInfo drops the whole cache.
 */
#include "adapters/comserver/TypeInfoDispatch.h"

#include <mutex>
#include <string>
#include <vector>

#include "adapters/comserver/OwnModule.h"
#include "adapters/common/ComRef.h"

namespace {

struct Cache {
    std::mutex lock;
    ComRef<ITypeLib> library;
    std::vector<std::pair<IID, ComRef<ITypeInfo>>> infos;
};

Cache& cache() {
    // The cache is allocated and never freed, so releaseTypeInfo at unload still finds it and its
    // mutex.
    static Cache* const theCache = new Cache();
    return *theCache;
}

}  // namespace

HRESULT loadTypeInfo(REFIID iid, ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    for (auto& entry : c.infos) {
        if (IsEqualIID(entry.first, iid)) {
            *info = ComRef<ITypeInfo>(entry.second).detach();
            return S_OK;
        }
    }
    // A failed library load leaves library empty, so the next request tries again; a failed lookup
    // is not cached either.
    if (!c.library) {
        std::wstring path;
        if (!ownModulePath(path)) return E_FAIL;
        HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, c.library.put());
        if (FAILED(hr)) return hr;
    }
    ComRef<ITypeInfo> found;
    HRESULT hr = c.library->GetTypeInfoOfGuid(iid, found.put());
    if (FAILED(hr)) return hr;
    c.infos.emplace_back(iid, found);
    *info = found.detach();
    return S_OK;
}

void releaseTypeInfo() {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.infos.clear();
    c.library.reset();
}

HRESULT typeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT typeInfoAt(REFIID iid, UINT index, ITypeInfo** info) {
    if (index != 0) return DISP_E_BADINDEX;
    return loadTypeInfo(iid, info);
}

HRESULT typeInfoIdsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) {
    ComRef<ITypeInfo> info;
    HRESULT hr = loadTypeInfo(iid, info.put());
    if (FAILED(hr)) return hr;
    // Names are resolved against the type info, so a name that the library does not describe fails
    // here.
    return DispGetIDsOfNames(info.get(), names, count, ids);
}

HRESULT typeInfoInvoke(REFIID iid, void* instance, DISPID id, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argErr) {
    ComRef<ITypeInfo> info;
    HRESULT hr = loadTypeInfo(iid, info.put());
    if (FAILED(hr)) return hr;
    return info->Invoke(instance, id, flags, params, result, exception, argErr);
}

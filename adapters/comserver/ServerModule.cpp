/*
 * Hands out class factories for the rows of serverClasses. Each factory is made on its first
 * request under a mutex and cached at the row's index until releaseServerClassObjects drops them
 * all.
 */
#include "adapters/comserver/ServerModule.h"

#include <mutex>

#include "adapters/comserver/ServerClasses.h"

namespace {

std::mutex& factoryLock() {
    // The mutex is allocated and never freed, so no destructor ever runs on it while it may still
    // be locked.
    static std::mutex* const lock = new std::mutex();
    return *lock;
}

ComClassFactory* factories[8] = {};
static_assert(sizeof factories / sizeof factories[0] >= 4, "one slot per class");

}  // namespace

HRESULT serverClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    for (std::size_t i = 0; i < serverClassCount; ++i) {
        if (!IsEqualCLSID(clsid, *serverClasses[i].clsid)) continue;
        ComClassFactory* factory = nullptr;
        {
            std::lock_guard<std::mutex> guard(factoryLock());
            if (factories[i] == nullptr) {
                factories[i] = new (std::nothrow) ComClassFactory(serverClasses[i].creator);
            }
            factory = factories[i];
        }
        // A failed allocation leaves the slot empty, so a later request tries again.
        if (factory == nullptr) return E_OUTOFMEMORY;
        return factory->QueryInterface(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

void releaseServerClassObjects() {
    std::lock_guard<std::mutex> guard(factoryLock());
    for (ComClassFactory*& factory : factories) {
        if (factory != nullptr) factory->Release();
        factory = nullptr;
    }
}

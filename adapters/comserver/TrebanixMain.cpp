// Trebanix64.dll: the module's entry point and its five exports.

#include <windows.h>
#include <ole2.h>

#include "adapters/comserver/ServerModule.h"
#include "adapters/comserver/ServerRegistration.h"
#include "adapters/comserver/TypeInfoDispatch.h"
#include "adapters/common/ComModuleLock.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    // At process exit (reserved set) other modules may be gone already; the
    // kept objects are only released when the library itself is freed.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        releaseServerClassObjects();
        releaseTypeInfo();
    }
    return TRUE;
}

STDAPI DllCanUnloadNow() { return comModuleLockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return serverClassObject(clsid, iid, out);
}

STDAPI DllRegisterServer() { return registerServer(); }

STDAPI DllUnregisterServer() { return unregisterServer(); }

// The command line is accepted and changes nothing: registration is always
// for the current user.
extern "C" HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR) {
    if (!install) return unregisterServer();
    HRESULT hr = registerServer();
    if (FAILED(hr)) unregisterServer();
    return hr;
}

#pragma once

// The server as a test sees it: Trebanix64.dll beside the test program,
// registered per user by its own DllRegisterServer, and the registration
// mirrored below HKLM\Software\Classes for activation (a harness step:
// Wine 8 does not merge the user's classes into the classes root).

#include <windows.h>

#include <string>

#include "tests/adapters/common/TestRegistration.h"

class TrebanixRegistration {
public:
    static constexpr const wchar_t* File = L"Trebanix64.dll";

    static HMODULE module() {
        static HMODULE loaded = LoadLibraryW(TestRegistration::besideProgram(File).c_str());
        return loaded;
    }

    template <class F>
    static F exported(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module(), name)));
    }

    // The ProgIDs, versioned and not, and class keys of the server.
    static const wchar_t* const* trees() {
        static const wchar_t* const keys[] = {
            L"Trebanix.AddInSite", L"Trebanix.AddInSite.1",
            L"Trebanix.AddInServiceEx_1323", L"Trebanix.AddInServiceEx_1323.1",
            L"Trebanix.AdapterCOM", L"Trebanix.AdapterCOM.1",
            L"Trebanix.AdapterNative", L"Trebanix.AdapterNative.1",
            L"CLSID\\{E2E49880-466B-44DE-97CF-5B904B40EE1F}",
            L"CLSID\\{783A9A9F-A8FD-4731-9AEC-D5758F152337}",
            L"CLSID\\{56FEB712-C7C5-4DBB-980A-96882E082A05}",
            L"CLSID\\{6BD7B0E6-8D1D-45AA-8AA3-9CBC4712DFC9}",
            nullptr};
        return keys;
    }

    static HRESULT registerForActivation() {
        auto registerServer = exported<HRESULT(STDAPICALLTYPE*)()>("DllRegisterServer");
        if (registerServer == nullptr) return E_FAIL;
        HRESULT hr = registerServer();
        if (FAILED(hr)) return hr;
        for (const wchar_t* const* key = trees(); *key != nullptr; ++key) {
            TestRegistration::mirrorToMachine(*key);
        }
        return S_OK;
    }

    static void removeMirror() {
        for (const wchar_t* const* key = trees(); *key != nullptr; ++key) {
            TestRegistration::removeTree(HKEY_LOCAL_MACHINE, *key);
        }
    }
};

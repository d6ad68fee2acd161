#pragma once

// The four creatable classes of Trebanix, in the order of registration and
// of class-object lookup.

#include <windows.h>

#include "adapters/common/ComClassFactory.h"

struct ServerClass {
    const CLSID* clsid;
    const wchar_t* progId;  // version-independent; the versioned one adds ".1"
    const wchar_t* description;
    bool safeForScripting;  // registered as safe for scripting and initialising
    ComCreator creator;
};

extern const ServerClass serverClasses[];
extern const std::size_t serverClassCount;

// The type library's identifier and the ProgID prefix.
extern const GUID LIBID_Trebanix;
constexpr const wchar_t* TrebanixAppId = L"Trebanix";
constexpr const wchar_t* TrebanixFileName = L"Trebanix64.dll";

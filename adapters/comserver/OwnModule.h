#pragma once

// The module this code is linked into (Trebanix64.dll in the product) and
// its file: the type library and the class registrations point at it.

#include <windows.h>

#include <string>

HMODULE ownModule();
// The module's full path; false when it cannot be read.
bool ownModulePath(std::wstring& path);

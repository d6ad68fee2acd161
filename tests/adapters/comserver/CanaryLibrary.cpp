// A library that no part of the system may load on a page's say-so. It
// leaves a mark in its process when it is loaded and when it is asked for a
// class object, so a test sees an attempt even after it was freed again.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableW(L"TREBANIX_CANARY", L"loaded");
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID, REFIID,
                                                                          void** out) {
    if (out != nullptr) *out = nullptr;
    SetEnvironmentVariableW(L"TREBANIX_CANARY", L"created");
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_OK; }

#pragma once

// Registration steps of the test harness. Keys go below
// HKCU\Software\Classes, as a per-user registration writes them, and are
// mirrored below HKLM\Software\Classes: Wine 8 does not merge the user's
// classes into the classes root, so activation would not find them
// otherwise. Test classes stay registered in the test prefix (tests that run
// side by side use them), which is the build's own.

#include <windows.h>

#include <string>

class TestRegistration {
public:
    // ProgID -> CLSID, and the class's InprocServer32 with ThreadingModel.
    static void addClass(const std::wstring& progId, const CLSID& clsid, const std::wstring& file,
                  const wchar_t* threadingModel = L"Apartment") {
        wchar_t text[64];
        StringFromGUID2(clsid, text, 64);
        const std::wstring clsidText = text;
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            setValue(root, progId + L"\\CLSID", nullptr, clsidText);
            setValue(root, L"CLSID\\" + clsidText + L"\\InprocServer32", nullptr, file);
            setValue(root, L"CLSID\\" + clsidText + L"\\InprocServer32", L"ThreadingModel",
                     threadingModel);
        }
    }

    // Copies a tree below HKCU\Software\Classes to HKLM\Software\Classes.
    static void mirrorToMachine(const std::wstring& path) {
        HKEY from = nullptr, to = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + path).c_str(), 0, KEY_READ,
                          &from) != ERROR_SUCCESS) {
            return;
        }
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + path).c_str(), 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) == ERROR_SUCCESS) {
            RegCopyTreeW(from, nullptr, to);
            RegCloseKey(to);
        }
        RegCloseKey(from);
    }

    static void removeTree(HKEY root, const std::wstring& path) {
        RegDeleteTreeW(root, (L"Software\\Classes\\" + path).c_str());
        RegDeleteKeyW(root, (L"Software\\Classes\\" + path).c_str());
    }

    static std::wstring besideProgram(const wchar_t* file) {
        wchar_t path[MAX_PATH];
        DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder(path, length);
        return folder.substr(0, folder.find_last_of(L"\\/") + 1) + file;
    }

private:
    static void setValue(HKEY root, const std::wstring& path, const wchar_t* name,
                         const std::wstring& value) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(root, (L"Software\\Classes\\" + path).c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return;
        }
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
};

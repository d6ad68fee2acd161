/*
 * Builds the registry content for the application identifier and for each server class as
 * RegistryKeyEntry trees. It writes or removes them below the current user's Software\Classes key,
 * then registers or unregisters the type library read from this module's own file. Registration
 * writes the application keys, the class keys, the category keys for classes safe for scripting,
 * then the type library. Unregistration removes categories and class keys, then the type library,
 * with the application keys last. Each step stops at its first failure.
 */
#include "adapters/comserver/ServerRegistration.h"

#include <string>
#include <vector>

#include "adapters/comserver/OwnModule.h"
#include "adapters/comserver/RegistryTree.h"
#include "adapters/comserver/ServerClasses.h"
#include "adapters/common/ComOwners.h"
#include "adapters/common/ComRef.h"

// The per-user forms of type library registration, which the platform
// headers here do not declare.
extern "C" {
HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* lib, OLECHAR* path, OLECHAR* helpFolder);
HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libid, WORD major, WORD minor, LCID lcid,
                                        SYSKIND kind);
}

namespace {

const wchar_t* const safetyCategories[] = {
    L"{7DD95801-9882-11CF-9FA9-00AA006C42C4}",  // safe for scripting
    L"{7DD95802-9882-11CF-9FA9-00AA006C42C4}",  // safe for initialising
};

// StringFromGUID2 writes the braced form, 38 characters plus the null, which fits the 40-character
// buffer.
std::wstring guidText(const GUID& guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// For example, ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT fromStatus(LSTATUS status) { return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status); }

// AppID itself is Kept, so entries of other applications survive; the two subkeys are the
// application's identifier and the file name that points back to it.
std::vector<RegistryKeyEntry> applicationKeys() {
    return {{L"AppID",
             KeyRule::Kept,
             {},
             {{TrebanixAppId, KeyRule::Written, {{L"", TrebanixAppId}}, {}},
              {TrebanixFileName, KeyRule::Written, {{L"AppID", TrebanixAppId}}, {}}}}};
}

// For a ProgID P this yields P.1 and P, each naming the class identifier, with P's CurVer pointing
// at P.1. It also yields CLSID\{id}, marked ForceRemove so that re-registration starts from an
// empty class key, naming the module path as its in-process server.
std::vector<RegistryKeyEntry> classKeys(const ServerClass& c, const std::wstring& module) {
    const std::wstring clsid = guidText(*c.clsid);
    const std::wstring progId = c.progId;
    const std::wstring versioned = progId + L".1";
    return {
        {versioned, KeyRule::Written, {{L"", c.description}},
         {{L"CLSID", KeyRule::Written, {{L"", clsid}}, {}}}},
        {progId, KeyRule::Written, {{L"", c.description}},
         {{L"CLSID", KeyRule::Written, {{L"", clsid}}, {}},
          {L"CurVer", KeyRule::Written, {{L"", versioned}}, {}}}},
        {L"CLSID", KeyRule::Kept, {},
         {{clsid, KeyRule::ForceRemove, {{L"", c.description}},
           {{L"ProgID", KeyRule::Written, {{L"", versioned}}, {}},
            {L"VersionIndependentProgID", KeyRule::Written, {{L"", progId}}, {}},
            {L"Programmable", KeyRule::ForceRemove, {}, {}},
            {L"InprocServer32", KeyRule::Written,
             {{L"", module}, {L"ThreadingModel", L"Apartment"}}, {}},
            {L"TypeLib", KeyRule::Written, {{L"", guidText(LIBID_Trebanix)}}, {}}}}}},
    };
}

// The class's implemented categories, below the class key just written.
std::vector<RegistryKeyEntry> categoryKeys(const ServerClass& c) {
    // Every key here is Kept, so removeRegistryTree would leave them all; removeCategories deletes
    // them by path instead.
    std::vector<RegistryKeyEntry> categories;
    for (const wchar_t* category : safetyCategories) {
        categories.push_back({category, KeyRule::Kept, {}, {}});
    }
    return {{L"CLSID", KeyRule::Kept, {},
             {{guidText(*c.clsid), KeyRule::Kept, {},
               {{L"Implemented Categories", KeyRule::Kept, {}, std::move(categories)}}}}}};
}

void removeCategories(HKEY root, const ServerClass& c) {
    const std::wstring base = L"CLSID\\" + guidText(*c.clsid) + L"\\Implemented Categories";
    for (const wchar_t* category : safetyCategories) {
        // Each result is ignored, so a category that was never written is no failure.
        RegDeleteKeyW(root, (base + L"\\" + category).c_str());
    }
    // Gone only when nothing else is left in it.
    RegDeleteKeyW(root, base.c_str());
    // Required Categories is never written here; it is deleted only when empty, and its absence is
    // no failure.
    RegDeleteKeyW(root, (L"CLSID\\" + guidText(*c.clsid) + L"\\Required Categories").c_str());
}

class UserClassesRoot {
public:
    // The key is created when it is missing; status is kept so the caller can check it before
    // using key.
    UserClassesRoot() {
        status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0,
                                 KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    }
    ~UserClassesRoot() {
        if (key != nullptr) RegCloseKey(key);
    }
    HKEY key = nullptr;
    LSTATUS status;
};

class SystemDefaultLocale {
public:
    // The saved locale is put back on destruction, so early returns restore it as well.
    SystemDefaultLocale() : saved_(GetThreadLocale()) { SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
    ~SystemDefaultLocale() { SetThreadLocale(saved_); }

private:
    LCID saved_;
};

// While it lives, the classes root of this process is the user's: a type
// library registration that writes below HKEY_CLASSES_ROOT lands there too
// (some systems register "for the user" machine-wide otherwise).
class ClassesRootOverride {
public:
    explicit ClassesRootOverride(HKEY userClasses) {
        overridden_ = RegOverridePredefKey(HKEY_CLASSES_ROOT, userClasses) == ERROR_SUCCESS;
    }
    ~ClassesRootOverride() {
        if (overridden_) RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    }

private:
    bool overridden_;
};

HRESULT loadOwnTypeLib(std::wstring& path, ComRef<ITypeLib>& lib) {
    if (!ownModulePath(path)) return E_FAIL;
    // REGKIND_NONE loads the library without registering it, leaving the registration to the
    // per-user call.
    return LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib.put());
}

}  // namespace

HRESULT registerServer() {
    // The locale guard is constructed first, so it is destroyed last, after the registry handles
    // and any override.
    SystemDefaultLocale locale;
    UserClassesRoot root;
    if (root.status != ERROR_SUCCESS) return fromStatus(root.status);
    std::wstring module;
    if (!ownModulePath(module)) return E_FAIL;

    HRESULT hr = fromStatus(writeRegistryTree(root.key, applicationKeys()));
    if (FAILED(hr)) return hr;
    for (std::size_t i = 0; i < serverClassCount; ++i) {
        const ServerClass& c = serverClasses[i];
        hr = fromStatus(writeRegistryTree(root.key, classKeys(c, module)));
        // Categories are written only when the class keys succeeded; a failure of either ends
        // registration and leaves the keys already written in place.
        if (SUCCEEDED(hr) && c.safeForScripting) {
            hr = fromStatus(writeRegistryTree(root.key, categoryKeys(c)));
        }
        if (FAILED(hr)) return hr;
    }
    std::wstring path;
    ComRef<ITypeLib> lib;
    hr = loadOwnTypeLib(path, lib);
    if (FAILED(hr)) return hr;
    // The override lives only around the type library call and is destroyed before root closes the
    // user key it points at.
    ClassesRootOverride userRoot(root.key);
    return RegisterTypeLibForUser(lib.get(), const_cast<OLECHAR*>(path.c_str()), nullptr);
}

HRESULT unregisterServer() {
    SystemDefaultLocale locale;
    UserClassesRoot root;
    if (root.status != ERROR_SUCCESS) return fromStatus(root.status);
    std::wstring module;
    if (!ownModulePath(module)) return E_FAIL;

    for (std::size_t i = 0; i < serverClassCount; ++i) {
        const ServerClass& c = serverClasses[i];
        if (c.safeForScripting) removeCategories(root.key, c);
        // classKeys is rebuilt with the same module path, so removal walks the same tree that
        // registration wrote.
        HRESULT hr = fromStatus(removeRegistryTree(root.key, classKeys(c, module)));
        if (FAILED(hr)) return hr;
    }
    std::wstring path;
    ComRef<ITypeLib> lib;
    HRESULT hr = loadOwnTypeLib(path, lib);
    if (SUCCEEDED(hr)) {
        ClassesRootOverride userRoot(root.key);
        TLIBATTR* attr = nullptr;
        hr = lib->GetLibAttr(&attr);
        if (SUCCEEDED(hr)) {
            // A type library that is not registered is no failure here.
            Bstr registeredPath;
            // This query only checks that the library is registered; when it is not, hr keeps the
            // success from GetLibAttr.
            if (SUCCEEDED(QueryPathOfRegTypeLib(attr->guid, attr->wMajorVerNum,
                                                attr->wMinorVerNum, attr->lcid,
                                                registeredPath.put()))) {
                hr = UnRegisterTypeLibForUser(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum,
                                              attr->lcid, attr->syskind);
            }
            lib->ReleaseTLibAttr(attr);
        }
    }
    // A failing load or unregistration stops here, before the application keys are removed, so
    // those keys stay.
    if (FAILED(hr)) return hr;
    return fromStatus(removeRegistryTree(root.key, applicationKeys()));
}

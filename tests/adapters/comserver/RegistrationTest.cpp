// Per-user registration of Trebanix64.dll, read back from the registry.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TrebanixLib.h"
#include "tests/adapters/common/ComApartment.h"
#include "tests/adapters/comserver/TrebanixRegistration.h"

namespace {

using Lines = std::set<std::wstring>;

// Every key below `path` as "path", and every value as "path|name=data".
void dump(HKEY root, const std::wstring& path, Lines& out) {
    HKEY key = nullptr;
    // A missing key adds nothing, so dumping a tree that was never written leaves out unchanged.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    out.insert(path);
    wchar_t name[256];
    BYTE data[2048];
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = 256, dataLength = sizeof data, type = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataLength) !=
            ERROR_SUCCESS) {
            break;
        }
        // Every value is read as wide text whatever its type; the length is the byte count halved,
        // and trailing terminators are trimmed, so a string value written with its null reads back
        // without it.
        std::wstring value(reinterpret_cast<wchar_t*>(data), dataLength / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        // The default value has an empty name, which gives lines such as path|=data.
        out.insert(path + L"|" + std::wstring(name, nameLength) + L"=" + value);
    }
    // Child names are gathered and the key closed before recursing, so only one key is open at a
    // time and the walk does not depend on the order enumeration returns.
    std::set<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        children.insert(std::wstring(name, nameLength));
    }
    RegCloseKey(key);
    for (const std::wstring& child : children) dump(root, path + L"\\" + child, out);
}

// Stripped from every dumped line, so the expected set is written relative to the classes root.
const wchar_t* const Classes = L"Software\\Classes\\";
const wchar_t* const TypeLibKey =
    L"Software\\Classes\\TypeLib\\{F1FBF2C5-1ED8-4627-8981-0304E22463DF}";

// Dumps each tree that TrebanixRegistration::trees lists, walking that array up to its null end,
// plus the two AppID keys, then cuts the classes prefix, e.g. Software\Classes\CLSID\{...} becomes
// CLSID\{...}. An empty set means none of these keys exist under root.
Lines serverKeys(HKEY root) {
    Lines lines;
    for (const wchar_t* const* key = TrebanixRegistration::trees(); *key != nullptr; ++key) {
        dump(root, std::wstring(Classes) + *key, lines);
    }
    dump(root, std::wstring(Classes) + L"AppID\\Trebanix", lines);
    dump(root, std::wstring(Classes) + L"AppID\\Trebanix64.dll", lines);
    Lines relative;
    for (const std::wstring& line : lines) relative.insert(line.substr(wcslen(Classes)));
    return relative;
}

// True only when the key opens for reading; the handle is closed at once.
bool keyExists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// One registered class: its CLSID, its version-independent ProgID, its description, and whether
// the two Implemented Categories keys are expected below its CLSID key.
struct ClassExpectation {
    const wchar_t* clsid;
    const wchar_t* progId;
    const wchar_t* description;
    bool safe;
};

const ClassExpectation classes[] = {
    {L"{E2E49880-466B-44DE-97CF-5B904B40EE1F}", L"Trebanix.AddInSite", L"AddInSite Class", true},
    {L"{783A9A9F-A8FD-4731-9AEC-D5758F152337}", L"Trebanix.AddInServiceEx_1323",
     L"AddInServiceEx Class", true},
    {L"{56FEB712-C7C5-4DBB-980A-96882E082A05}", L"Trebanix.AdapterCOM", L"AdapterCOM Class", false},
    {L"{6BD7B0E6-8D1D-45AA-8AA3-9CBC4712DFC9}", L"Trebanix.AdapterNative", L"AdapterNative Class",
     false},
};

// Builds the full set serverKeys must read after registration: the two AppID keys, then for each
// class its versioned and version-independent ProgIDs with CurVer pointing at the versioned one,
// and its CLSID key with ProgID, VersionIndependentProgID, Programmable, InprocServer32 naming the
// module beside the test program with Apartment threading, and TypeLib. Any extra or missing key
// or value breaks the equality.
Lines expectedKeys() {
    const std::wstring module = TestRegistration::besideProgram(TrebanixRegistration::File);
    Lines lines = {L"AppID\\Trebanix", L"AppID\\Trebanix|=Trebanix", L"AppID\\Trebanix64.dll",
                   L"AppID\\Trebanix64.dll|AppID=Trebanix"};
    for (const ClassExpectation& c : classes) {
        // The versioned ProgID adds .1, e.g. Trebanix.AdapterCOM gives Trebanix.AdapterCOM.1.
        const std::wstring progId = c.progId, versioned = progId + L".1";
        const std::wstring key = std::wstring(L"CLSID\\") + c.clsid;
        const Lines mine = {
            versioned,
            versioned + L"|=" + c.description,
            versioned + L"\\CLSID",
            versioned + L"\\CLSID|=" + c.clsid,
            progId,
            progId + L"|=" + c.description,
            progId + L"\\CLSID",
            progId + L"\\CLSID|=" + c.clsid,
            progId + L"\\CurVer",
            progId + L"\\CurVer|=" + versioned,
            key,
            key + L"|=" + c.description,
            key + L"\\ProgID",
            key + L"\\ProgID|=" + versioned,
            key + L"\\VersionIndependentProgID",
            key + L"\\VersionIndependentProgID|=" + progId,
            key + L"\\Programmable",
            key + L"\\InprocServer32",
            key + L"\\InprocServer32|=" + module,
            key + L"\\InprocServer32|ThreadingModel=Apartment",
            key + L"\\TypeLib",
            key + L"\\TypeLib|={F1FBF2C5-1ED8-4627-8981-0304E22463DF}",
        };
        lines.insert(mine.begin(), mine.end());
        // Only the first two classes, whose safe flag is true, carry the category keys.
        if (c.safe) {
            lines.insert(key + L"\\Implemented Categories");
            lines.insert(key + L"\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}");
            lines.insert(key + L"\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}");
        }
    }
    return lines;
}

using Entry = HRESULT(STDAPICALLTYPE*)();
using Install = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);

// Each test starts and ends with the server unregistered, so no test sees keys another one wrote.
struct RegistrationTest : ::testing::Test {
    void SetUp() override {
        ASSERT_NE(TrebanixRegistration::module(), nullptr);
        registerServer = TrebanixRegistration::exported<Entry>("DllRegisterServer");
        unregisterServer = TrebanixRegistration::exported<Entry>("DllUnregisterServer");
        install = TrebanixRegistration::exported<Install>("DllInstall");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_NE(unregisterServer, nullptr);
        ASSERT_NE(install, nullptr);
        // Whatever other tests mirrored for activation goes first.
        TrebanixRegistration::removeMirror();
        // Unregistering first also clears any server keys left behind by an earlier test or run.
        unregisterServer();
    }
    void TearDown() override { unregisterServer(); }

    Entry registerServer = nullptr;
    Entry unregisterServer = nullptr;
    Install install = nullptr;
};

TEST_F(RegistrationTest, WritesExactlyTheServersKeysForTheCurrentUser) {
    // Registration must leave the thread locale as it found it, so the locale is read before and
    // compared after.
    const LCID locale = GetThreadLocale();
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(serverKeys(HKEY_CURRENT_USER), expectedKeys());
    // Nothing of the server's own keys lands below the machine's classes.
    EXPECT_TRUE(serverKeys(HKEY_LOCAL_MACHINE).empty());
    EXPECT_EQ(GetThreadLocale(), locale);
    // The type library is registered for this user only.
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, TypeLibKey));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, TypeLibKey));

    CLSID service;
    // Wine 8 resolves ProgIDs from the machine's classes only, so this
    // reads the user's key directly.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER,
                            L"Software\\Classes\\Trebanix.AddInServiceEx_1323\\CLSID", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    // 64 wide characters hold a braced CLSID and its terminator; size is given in bytes, as
    // RegQueryValueExW expects.
    wchar_t text[64];
    DWORD size = sizeof text;
    ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(CLSIDFromString(text, &service), S_OK);
    EXPECT_TRUE(IsEqualCLSID(service, CLSID_AddInServiceEx));
}

TEST_F(RegistrationTest, RegisteringTwiceLeavesOneCleanTree) {
    ASSERT_EQ(registerServer(), S_OK);
    // Stale content below a class key is removed when it is written again.
    HKEY stale = nullptr;
    // Stale sits under the service's CLSID key and has no line in expectedKeys, so the equality
    // after the second registration proves that key was rewritten rather than added to.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                              L"Software\\Classes\\CLSID\\{783A9A9F-A8FD-4731-9AEC-D5758F152337}\\Stale",
                              0, nullptr, 0, KEY_WRITE, nullptr, &stale, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stale);
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(serverKeys(HKEY_CURRENT_USER), expectedKeys());
}

TEST_F(RegistrationTest, DllInstallRegistersPerUserWhateverItsCommandLine) {
    // Each command line, null included, must register under the user only and unregister
    // completely.
    for (const wchar_t* commandLine : {L"user", L"machine", static_cast<const wchar_t*>(nullptr)}) {
        ASSERT_EQ(install(TRUE, commandLine), S_OK);
        EXPECT_EQ(serverKeys(HKEY_CURRENT_USER), expectedKeys());
        EXPECT_TRUE(serverKeys(HKEY_LOCAL_MACHINE).empty());
        ASSERT_EQ(install(FALSE, commandLine), S_OK);
        EXPECT_TRUE(serverKeys(HKEY_CURRENT_USER).empty());
    }
}

TEST_F(RegistrationTest, UnregisteringRemovesTheServersKeysAndKeepsTheShared) {
    ASSERT_EQ(registerServer(), S_OK);
    const LCID locale = GetThreadLocale();
    // The locale read just before must survive unregistering as well.
    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(GetThreadLocale(), locale);
    EXPECT_TRUE(serverKeys(HKEY_CURRENT_USER).empty());
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, TypeLibKey));
    // Only the server's own subkeys go; the AppID and CLSID parents they sat under remain.
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, L"Software\\Classes\\AppID"));
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID"));
    // Unregistering what is not registered is no failure.
    EXPECT_EQ(unregisterServer(), S_OK);
}

}  // namespace

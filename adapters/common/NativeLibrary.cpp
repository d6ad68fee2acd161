/*
 * Loads a component library only from an absolute path and finds the folder of the module holding
 * this code. load frees any earlier library before trying the new one. ownModuleFolder doubles its
 * buffer until the module's full name fits.
 */
#include "adapters/common/NativeLibrary.h"

bool isAbsolutePath(const std::wstring& path) {
    // "X:\..." or a UNC path "\\server\...".
    const bool drive = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                       path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool unc = path.size() >= 3 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
    return drive || unc;
}

bool NativeLibrary::load(const std::wstring& absolutePath) {
    free();
    // A path with an embedded NUL would be cut short at c_str, so it is refused along with
    // relative paths.
    if (!isAbsolutePath(absolutePath) || absolutePath.find(L'\0') != std::wstring::npos) return false;
    // The library's own dependencies are looked for beside it first.
    module_ = ::LoadLibraryExW(absolutePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module_ != nullptr;
}

void NativeLibrary::free() {
    if (module_ != nullptr) ::FreeLibrary(module_);
    module_ = nullptr;
}

namespace {
const int kAnchor = 0;  // an address inside this module
}  // namespace

bool ownModuleFolder(std::wstring& folder) {
    HMODULE self = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(&kAnchor), &self))
        return false;
    std::wstring path(1024, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(self, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) return false;
        // A result equal to the buffer size means the name was truncated; only a shorter result is
        // whole.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768) return false;  // beyond any Windows path
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    // The separator is kept: a module at C:\Host\adapter.dll gives C:\Host\.
    folder = path.substr(0, slash + 1);
    return isAbsolutePath(folder);
}
